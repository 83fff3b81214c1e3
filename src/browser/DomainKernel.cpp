#include "browser/DomainKernel.h"

#include "storage/Db.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// MD5 of the text as 7-bit ASCII (every character above 127 becomes "?"), lower-case hex.
// Kept here until the shared helper replaces it.
QString KeyOf(const QString& text)
{
    QByteArray ascii;
    ascii.reserve(text.size());
    for (const QChar c : text)
        ascii.append(c.unicode() > 127 ? '?' : static_cast<char>(c.unicode()));
    return QString::fromLatin1(QCryptographicHash::hash(ascii, QCryptographicHash::Md5).toHex());
}

// The host part as typed: trimmed, without a leading http:// or https:// (in any case),
// cut before the first "/". Kept here until the shared helper replaces it.
QString HostOf(const QString& url)
{
    QString host = url.trimmed();
    if (host.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        host.remove(0, 7);
    else if (host.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        host.remove(0, 8);
    const int slash = host.indexOf(QLatin1Char('/'));
    return slash >= 0 ? host.left(slash) : host;
}

TKernelInfo Rule(const QString& domain, int kernel)
{
    return { domain.left(TDomainKernel::kMaxDomainLength), kernel };
}

} // namespace

TDomainKernel::TDomainKernel(TDb& db)
    : m_db(db)
{
    LoadRules();
}

bool TDomainKernel::LoadRules()
{
    auto result = m_db.Query(QStringLiteral("SELECT domain, kernel FROM qb_domain_kernel"));
    if (!result)
        return false;
    m_rules.clear();
    for (; !result->Eof(); result->Next()) {
        const QString domain = result->Text(QStringLiteral("domain"));
        m_rules.insert(KeyOf(domain), Rule(domain, static_cast<int>(result->Int(QStringLiteral("kernel")))));
    }
    return true;
}

TKernelInfo TDomainKernel::LookupRule(const QString& address) const
{
    return m_rules.value(KeyOf(HostOf(address)));
}

void TDomainKernel::AddBuiltInIeDomains(const QJsonArray& entries)
{
    for (const QJsonValue& entry : entries) {
        const QString domain = entry.toObject().value(QLatin1String("domain")).toString();
        if (!domain.trimmed().isEmpty())
            m_rules.insert(KeyOf(HostOf(domain)), Rule(domain, KernelIe));
    }
}

bool TDomainKernel::AddBuiltInIeDomains(const QString& jsonArrayText)
{
    const QJsonDocument document = QJsonDocument::fromJson(jsonArrayText.toUtf8());
    if (!document.isArray())
        return false;
    AddBuiltInIeDomains(document.array());
    return true;
}

bool TDomainKernel::RememberEngine(const QString& address, int kernel)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty() || trimmed.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0)
        return false;
    const QString host = HostOf(trimmed);
    m_rules.insert(KeyOf(host), Rule(host, kernel));
    // One upsert whether or not a row exists: a rule held only in memory (a built-in IE
    // domain) has no row to update. The full host is stored so that the key computed at
    // the next start matches.
    return m_db.Execute(QStringLiteral("INSERT INTO qb_domain_kernel (domain, kernel) VALUES (?, ?) "
                                       "ON CONFLICT (domain) DO UPDATE SET kernel = excluded.kernel"),
        { host, kernel });
}
