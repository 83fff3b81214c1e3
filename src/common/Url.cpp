/*
 * Takes web addresses apart by plain text search and finds a page's icon address in its HTML.
 * Nothing is decoded or checked for validity. The icon search builds on the other functions:
 * SiteRoot completes a link that starts with a slash, UrlDirectory one relative to the page.
 * SiteRoot and MainDomain return lower-case text, while UrlHost and UrlDirectory keep the case
 * they were given.
 */
#include "common/Url.h"

#include <array>

namespace {

const QString HttpPrefix = QStringLiteral("http://");
const QString HttpsPrefix = QStringLiteral("https://");

// First match wins, so the Chinese second-level suffixes come before ".cn".
const std::array<const char*, 47> MainDomainSuffixes = {
    ".com.cn", ".net.cn", ".org.cn", ".gov.cn", ".ac.cn", ".bj.cn", ".sh.cn", ".tj.cn",
    ".cq.cn", ".he.cn", ".sx.cn", ".nm.cn", ".ln.cn", ".jl.cn", ".hl.cn", ".js.cn",
    ".zj.cn", ".ah.cn", ".fj.cn", ".jx.cn", ".sd.cn", ".ha.cn", ".hb.cn", ".hn.cn",
    ".gd.cn", ".gx.cn", ".hi.cn", ".sc.cn", ".gz.cn", ".yn.cn", ".xz.cn", ".sn.cn",
    ".gs.cn", ".qh.cn", ".nx.cn", ".xj.cn", ".tw.cn", ".hk.cn", ".mo.cn", ".com",
    ".net", ".org", ".biz", ".info", ".cc", ".tv", ".cn",
};

// Lower-cases ASCII letters only, so that positions in the copy match the original.
QString AsciiLower(const QString& text)
{
    QString lower = text;
    for (QChar& c : lower) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return lower;
}

} // namespace

QString TrimSpaces(const QString& text)
{
    int begin = 0;
    int end = text.size();
    // Every character up to and including the blank is cut, so tabs, line breaks and other control
    // characters go too; a text of nothing else comes back empty.
    while (begin < end && text[begin].unicode() <= ' ')
        ++begin;
    while (end > begin && text[end - 1].unicode() <= ' ')
        --end;
    return text.mid(begin, end - begin);
}

QString UrlHost(const QString& url)
{
    QString rest = TrimSpaces(url);
    const QString lower = rest.toLower();
    if (lower.startsWith(HttpPrefix))
        rest = rest.mid(HttpPrefix.size());
    else if (lower.startsWith(HttpsPrefix))
        rest = rest.mid(HttpsPrefix.size());
    const int slash = rest.indexOf(QLatin1Char('/'));
    return slash >= 0 ? rest.left(slash) : rest;
}

QString UrlDirectory(const QString& url)
{
    QString address = url;
    int cut = address.indexOf(QLatin1Char('#'));
    if (cut >= 0)
        address.truncate(cut);
    cut = address.indexOf(QLatin1Char('?'));
    if (cut >= 0)
        address.truncate(cut);
    int last = address.size() - 1;
    while (last >= 0 && address[last] != QLatin1Char('/') && address[last] != QLatin1Char('\\')
           && address[last] != QLatin1Char(':'))
        --last;
    QString folder = address.left(last + 1);
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return folder;
}

QString SiteRoot(const QString& url)
{
    const QString lower = url.toLower();
    int from = 0;
    if (lower.startsWith(HttpPrefix))
        from = HttpPrefix.size();
    else if (lower.startsWith(HttpsPrefix))
        from = HttpsPrefix.size();
    const int slash = lower.indexOf(QLatin1Char('/'), from);
    if (slash >= 0)
        return lower.left(slash + 1);
    // A bare "http://host" has its root at the host itself.
    return from > 0 ? lower + QLatin1Char('/') : QString();
}

QString MainDomain(const QString& url)
{
    QString host = url.toLower();
    if (host.startsWith(HttpPrefix))
        host = host.mid(HttpPrefix.size());
    else if (host.startsWith(HttpsPrefix))
        host = host.mid(HttpsPrefix.size());
    const int slash = host.indexOf(QLatin1Char('/'));
    if (slash >= 0)
        host.truncate(slash);
    QString suffix;
    for (const char* candidate : MainDomainSuffixes) {
        const QString text = QLatin1String(candidate);
        if (host.endsWith(text)) {
            suffix = text;
            host.chop(text.size());
            break;
        }
    }
    const int dot = host.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        host = host.mid(dot + 1);
    return host + suffix;
}

QString ExtractFaviconUrl(const QString& pageUrl, const QString& html)
{
    QString page = html;
    // With one kind of quote left, a single search text covers both ways of writing an attribute.
    page.replace(QLatin1Char('\''), QLatin1Char('"'));
    const QString lower = AsciiLower(page);
    const int rel = lower.indexOf(QStringLiteral("rel=\"shortcut icon\""));
    if (rel < 0)
        return {};
    // The whole tag is cut out because href may stand before or after rel. A missing "<" or ">"
    // stretches the piece to the start or end of the page.
    const int open = page.lastIndexOf(QLatin1Char('<'), rel);
    int close = page.indexOf(QLatin1Char('>'), rel);
    if (close < 0)
        close = page.size() - 1;
    const int begin = open < 0 ? 0 : open;
    const QString tag = page.mid(begin, close - begin + 1);

    const QString hrefText = QStringLiteral("href=\"");
    const int href = AsciiLower(tag).indexOf(hrefText);
    if (href < 0)
        return {};
    // The position comes from the lower-cased copy but is applied to the tag itself, which keeps
    // the link's case.
    const int start = href + hrefText.size();
    const int end = tag.indexOf(QLatin1Char('"'), start);
    if (end < 0)
        return {};
    QString icon = tag.mid(start, end - start);

    if (!icon.startsWith(QLatin1String("http"))) {
        if (icon.startsWith(QLatin1String("//")))
            icon = HttpPrefix + icon.mid(2);
        else if (icon.startsWith(QLatin1Char('/')))
            icon = SiteRoot(pageUrl) + icon.mid(1);
        else
            icon = UrlDirectory(pageUrl) + icon;
    }
    return TrimSpaces(icon);
}
