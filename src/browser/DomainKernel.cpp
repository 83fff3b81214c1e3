#include "browser/DomainKernel.h"

#include "common/Url.h"
#include "storage/Db.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Keys never leave memory. MD5 of the UTF-8 bytes, not of the "?"-folded text, so that two
// hosts with non-ASCII letters of the same length do not share one rule.
QString KeyOf(const QString& host)
{
    return QString::fromLatin1(QCryptographicHash::hash(host.toUtf8(), QCryptographicHash::Md5).toHex());
}

TKernelInfo Rule(const QString& domain, EngineKind kernel)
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
        m_rules.insert(KeyOf(domain), Rule(domain, EngineFromStored(static_cast<int>(result->Int(QStringLiteral("kernel"))))));
    }
    return true;
}

TKernelInfo TDomainKernel::LookupRule(const QString& address) const
{
    return m_rules.value(KeyOf(UrlHost(address)));
}

void TDomainKernel::AddBuiltInIeDomains(const QJsonArray& entries)
{
    for (const QJsonValue& entry : entries) {
        const QString domain = entry.toObject().value(QLatin1String("domain")).toString();
        if (!domain.trimmed().isEmpty())
            m_rules.insert(KeyOf(UrlHost(domain)), Rule(domain, EngineKind::Ie));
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

bool TDomainKernel::RememberEngine(const QString& address, EngineKind kernel)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty() || trimmed.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0)
        return false;
    const QString host = UrlHost(trimmed);
    m_rules.insert(KeyOf(host), Rule(host, kernel));
    // One upsert whether or not a row exists: a rule held only in memory (a built-in IE
    // domain) has no row to update. The full host is stored so that the key computed at
    // the next start matches.
    return m_db.Execute(QStringLiteral("INSERT INTO qb_domain_kernel (domain, kernel) VALUES (?, ?) "
                                       "ON CONFLICT (domain) DO UPDATE SET kernel = excluded.kernel"),
        { host, StoredEngine(kernel) });
}
