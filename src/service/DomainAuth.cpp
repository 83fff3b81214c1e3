/*
 * Answers whether an address belongs to a certified or a refused site, with Badge and DownloadMark
 * both translating the result of Lookup.
 */
#include "service/DomainAuth.h"

#include "common/Url.h"

TDomainAuth::Answer TDomainAuth::Lookup(const QString& address, QString* displayName) const
{
    const QString key = MainDomain(address);
    const auto it = certified.constFind(key);
    // Certified is tried first, so a domain present in both tables counts as certified.
    if (it != certified.constEnd()) {
        if (displayName)
            *displayName = it->displayName;
        return Certified;
    }
    if (notCertified.contains(key))
        return NotCertified;
    return Unknown;
}

TBadgeState TDomainAuth::Badge(const QString& address) const
{
    TBadgeState state;
    QString name;
    const Answer answer = Lookup(address, &name);
    // Unknown leaves both flags false, which means no badge.
    state.Safe = answer == Certified;
    state.Danger = answer == NotCertified;
    if (state.Safe)
        state.DisplayName = name;
    return state;
}

TDomainAuth::Mark TDomainAuth::DownloadMark(const QString& url) const
{
    switch (Lookup(url)) {
    case Certified: return Mark::Safe;
    case NotCertified: return Mark::UnSafe;
    default: return Mark::None;
    }
}
