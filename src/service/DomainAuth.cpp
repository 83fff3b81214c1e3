#include "service/DomainAuth.h"

#include "common/Url.h"

TDomainAuth::Answer TDomainAuth::Lookup(const QString& address, QString* displayName) const
{
    const QString key = MainDomain(address);
    const auto it = certified.constFind(key);
    if (it != certified.constEnd()) {
        if (displayName)
            *displayName = it->displayName;
        return Certified;
    }
    if (notCertified.contains(key))
        return NotCertified;
    return Unknown;
}
