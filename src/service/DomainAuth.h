#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

struct TDomainInfo {
    QString first; // not read by this program
    QString displayName;
};

// What the address bar shows for a page: the safe badge with the site's name, the
// dangerous-website badge, or neither.
struct TBadgeState {
    bool Safe = false;
    bool Danger = false;
    QString DisplayName; // empty unless Safe
};

// Lookup of certified sites by main domain. Nothing fills it yet, so every address is
// unknown and no badge shows; the lookup is kept so the badge logic has one source.
class TDomainAuth {
public:
    enum Answer { Certified = 0, NotCertified = 1, Unknown = 2 };
    // The picture a finished download carries beside its size.
    enum class Mark { None, Safe, UnSafe };

    // displayName is set only for a certified site.
    Answer Lookup(const QString& address, QString* displayName = nullptr) const;
    // The badges for the page at this address.
    TBadgeState Badge(const QString& address) const;
    // The mark of a finished download from this address.
    Mark DownloadMark(const QString& url) const;

    QHash<QString, TDomainInfo> certified;
    QStringList notCertified;
};
