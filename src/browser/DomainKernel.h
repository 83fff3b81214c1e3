#pragma once

#include "browser/EngineKind.h"

#include <QHash>
#include <QJsonArray>
#include <QString>

class TDb;

// The engine remembered for one host. An empty domain means "no rule".
struct TKernelInfo {
    QString domain; // the host as stored, at most kMaxDomainLength characters
    EngineKind kernel = EngineKind::Chromium;
};

// Which engine each host was last shown in (qb_domain_kernel), kept in memory as a map
// keyed by the MD5 of the host. Hosts are case-sensitive; "about:blank" is never stored.
class TDomainKernel {
public:
    static constexpr int kMaxDomainLength = 260;

    // Loads the stored rules.
    explicit TDomainKernel(TDb& db);

    // Replaces the in-memory rules with the table's rows; false when the query fails.
    bool LoadRules();
    // The rule of the address's host, or an empty rule.
    TKernelInfo LookupRule(const QString& address) const;
    // Entries are objects with "domain" (a host, possibly followed by "/"); each becomes an
    // IE rule in memory only, replacing any rule of that host for this run.
    void AddBuiltInIeDomains(const QJsonArray& entries);
    // The same from JSON text; false when the text is not a JSON array.
    bool AddBuiltInIeDomains(const QString& jsonArrayText);
    // Stores the engine for the address's host and updates the rule in memory. Nothing
    // happens (false) for an empty address or "about:blank"; false when the write fails,
    // in which case the in-memory rule still holds for this run.
    bool RememberEngine(const QString& address, EngineKind kernel);

private:
    TDb& m_db;
    QHash<QString, TKernelInfo> m_rules;
};
