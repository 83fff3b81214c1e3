#include "favorites/Bookmarks.h"

#include <gumbo.h>

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTextCodec>
#include <QUrl>

#include <vector>

namespace {

// A META charset sits in the header; hand-made files sometimes carry a long comment first.
constexpr int kCharsetScanBytes = 64 * 1024;

// An HTML encoding label, mapped as browsers map it; empty when it names no known codec.
QByteArray CodecForLabel(const QByteArray& rawLabel)
{
    const QByteArray label = rawLabel.trimmed().toLower();
    if (label.isEmpty())
        return QByteArray();
    static const char* const kUtf8[] = { "utf-8", "utf8", "unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8",
        "x-unicode20utf8",
        // A document that got as far as being read byte by byte cannot be UTF-16.
        "utf-16", "utf-16le", "utf-16be", "unicode", "unicodefeff", "unicodefffe", "ucs-2", "csunicode" };
    static const char* const kGbk[] = { "gbk", "gb2312", "x-gbk", "chinese", "csgb2312", "csiso58gb231280", "gb_2312",
        "gb_2312-80", "iso-ir-58", "gb18030", "cp936", "windows-936" };
    static const char* const kWestern[] = { "iso-8859-1", "iso8859-1", "iso_8859-1", "iso88591", "latin1", "l1",
        "us-ascii", "ascii", "ansi_x3.4-1968", "cp1252", "windows-1252", "x-cp1252", "cp819", "ibm819", "csisolatin1",
        "iso-ir-100", "x-user-defined" };
    for (const char* name : kUtf8)
        if (label == name)
            return "UTF-8";
    for (const char* name : kGbk)
        if (label == name)
            return "GB18030";
    for (const char* name : kWestern)
        if (label == name)
            return "windows-1252";
    if (QTextCodec* codec = QTextCodec::codecForName(label))
        return codec->name();
    return QByteArray();
}

// The charset of the first META element that declares one, as in "<meta charset=gbk>" or
// "<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=windows-1251">".
QByteArray DeclaredCharset(const QByteArray& bytes)
{
    static const QRegularExpression meta(QStringLiteral("<meta[\\s/][^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression charset(
        QStringLiteral("charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9._:\\-]+)"), QRegularExpression::CaseInsensitiveOption);
    const QString head = QString::fromLatin1(bytes.left(kCharsetScanBytes));
    auto tags = meta.globalMatch(head);
    while (tags.hasNext()) {
        const QRegularExpressionMatch found = charset.match(tags.next().captured(0));
        if (found.hasMatch())
            return found.captured(1).toLatin1();
    }
    return QByteArray();
}

bool IsValidUtf8(const QByteArray& bytes)
{
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}

// Text in the Simplified Chinese code page is made of byte pairs in the GB2312 rows
// (A1..F7 followed by A1..FE). UTF-8 text with a few stray bytes is not: its continuation
// bytes 80..A0 and stray Latin letters followed by ASCII break the pattern.
bool LooksLikeGbk(const QByteArray& bytes)
{
    int pairs = 0;
    int others = 0;
    for (int i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        if (b < 0x80)
            continue;
        const auto next = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes.at(i + 1)) : 0;
        if (b >= 0xA1 && b <= 0xF7 && next >= 0xA1 && next <= 0xFE) {
            ++pairs;
            ++i;
        } else {
            ++others;
        }
    }
    if (pairs == 0 || others * 10 > pairs)
        return false;
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("GB18030")->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0;
}

QString Decode(const QByteArray& codecName, const QByteArray& bytes)
{
    if (codecName == "UTF-8")
        return QString::fromUtf8(bytes);
    QTextCodec* codec = QTextCodec::codecForName(codecName);
    return codec ? codec->toUnicode(bytes) : QString::fromUtf8(bytes);
}

// Blanks and control characters at the ends go, tabs and line breaks inside go too, as
// browsers read an address attribute.
QString CleanAddress(const QString& raw)
{
    QString url = raw;
    url.remove(QLatin1Char('\t')).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    int start = 0;
    int end = url.size();
    while (start < end && url.at(start).unicode() <= 0x20)
        ++start;
    while (end > start && url.at(end - 1).unicode() <= 0x20)
        --end;
    return url.mid(start, end - start);
}

bool HasScheme(const QString& url)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]*:"));
    return scheme.match(url).hasMatch();
}

void AppendText(const GumboNode* node, std::string* text)
{
    std::vector<const GumboNode*> stack { node };
    while (!stack.empty()) {
        const GumboNode* current = stack.back();
        stack.pop_back();
        switch (current->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA:
            text->append(current->v.text.text);
            break;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE: {
            const GumboVector& children = current->v.element.children;
            for (unsigned i = children.length; i > 0; --i)
                stack.push_back(static_cast<const GumboNode*>(children.data[i - 1]));
            break;
        }
        default:
            break;
        }
    }
}

int RankingOf(const GumboAttribute* favPos)
{
    if (!favPos)
        return TFavorites::kNewRanking;
    bool whole = false;
    const int ranking = QString::fromUtf8(favPos->value).trimmed().toInt(&whole, 10);
    return whole ? ranking : TFavorites::kNewRanking;
}

} // namespace

QString DecodeBookmarkBytes(const QByteArray& bytes, QByteArray* encoding)
{
    QByteArray codec;
    QByteArray body = bytes;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        codec = "UTF-8";
        body = bytes.mid(3);
    } else if (bytes.startsWith("\xFF\xFE")) {
        codec = "UTF-16LE";
        body = bytes.mid(2);
    } else if (bytes.startsWith("\xFE\xFF")) {
        codec = "UTF-16BE";
        body = bytes.mid(2);
    } else if (bytes.size() >= 2 && bytes.at(0) == '<' && bytes.at(1) == '\0') {
        codec = "UTF-16LE";
    } else if (bytes.size() >= 2 && bytes.at(0) == '\0' && bytes.at(1) == '<') {
        codec = "UTF-16BE";
    } else {
        codec = CodecForLabel(DeclaredCharset(bytes));
        if (codec.isEmpty())
            codec = !IsValidUtf8(bytes) && LooksLikeGbk(bytes) ? QByteArray("GB18030") : QByteArray("UTF-8");
    }
    if (encoding)
        *encoding = codec;
    return Decode(codec, body);
}

bool ParseBookmarkHtml(const QString& html, const QString& baseUrl, TBookmarkDocument* document)
{
    const QByteArray utf8 = html.toUtf8();
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0; // nobody reads them; a damaged file would pile up thousands
    GumboOutput* output = gumbo_parse_with_options(&options, utf8.constData(), static_cast<size_t>(utf8.size()));
    if (!output || !output->root)
        return false;
    const QUrl base(baseUrl);
    std::vector<const GumboNode*> stack { output->root };
    std::string text;
    while (!stack.empty()) {
        const GumboNode* node = stack.back();
        stack.pop_back();
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE)
            continue;
        const GumboElement& element = node->v.element;
        if (element.tag == GUMBO_TAG_A) {
            const GumboAttribute* href = gumbo_get_attribute(&element.attributes, "href");
            const QString address = href ? CleanAddress(QString::fromUtf8(href->value)) : QString();
            // An anchor without an address is a named target, not a bookmark.
            if (!address.isEmpty()) {
                TBookmarkEntry entry;
                entry.url = HasScheme(address) || baseUrl.isEmpty() ? address : base.resolved(QUrl(address)).toString();
                text.clear();
                AppendText(node, &text);
                entry.name = QString::fromStdString(text).trimmed();
                if (entry.name.isEmpty())
                    entry.name = entry.url;
                entry.ranking = RankingOf(gumbo_get_attribute(&element.attributes, "fav_pos"));
                document->anchors.push_back(entry);
            }
        }
        // Children in reverse, so that they come off the stack in document order.
        for (unsigned i = element.children.length; i > 0; --i)
            stack.push_back(static_cast<const GumboNode*>(element.children.data[i - 1]));
    }
    gumbo_destroy_output(&options, output);
    return true;
}

bool LoadBookmarkFile(const QString& path, TBookmarkDocument* document)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    file.close();
    const QString html = DecodeBookmarkBytes(bytes, &document->encoding);
    return ParseBookmarkHtml(html, QUrl::fromLocalFile(path).toString(), document);
}

QByteArray BookmarkFileText(const TFavList& favorites)
{
    QStringList lines {
        QStringLiteral("<!DOCTYPE NETSCAPE-Bookmark-file-1>"),
        QStringLiteral("<!-- This is an automatically generated file."),
        QStringLiteral("It will be read and overwritten."),
        QStringLiteral("Do Not Edit! -->"),
        QStringLiteral("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">"),
        QStringLiteral("<TITLE>Bookmarks</TITLE>"),
        QStringLiteral("<H1>Bookmarks</H1>"),
        QStringLiteral("<DL>"),
        QStringLiteral("<p>"),
    };
    for (const TFavInfo& fav : favorites) {
        lines << QStringLiteral("<DT><A HREF=\"%1\" FAV_POS=\"%2\" >%3</A>")
                     .arg(fav.fav_url.toHtmlEscaped(), fav.ranking.toHtmlEscaped(), fav.fav_name.toHtmlEscaped());
    }
    lines << QStringLiteral("</DL>") << QStringLiteral("</p>");
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}
