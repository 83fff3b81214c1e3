#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

struct TDomainInfo {
    QString first; // not read by this program
    QString displayName;
};

// Lookup of certified sites by main domain. Nothing fills it yet, so every address is
// unknown and no badge shows; the lookup is kept so the badge logic has one source.
class TDomainAuth {
public:
    enum Answer { Certified = 0, NotCertified = 1, Unknown = 2 };

    // displayName is set only for a certified site.
    Answer Lookup(const QString& address, QString* displayName = nullptr) const;

    QHash<QString, TDomainInfo> certified;
    QStringList notCertified;
};
