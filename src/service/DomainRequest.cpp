/*
 * Turns the certification form into the JSON text that the service receives.
 */
#include "service/DomainRequest.h"

#include "common/Url.h"
#include "service/JsonText.h"

QString TDomainRequest::ToJson() const
{
    // The order here is free because the function sorts by name. An empty field is not left out
    // but sent as an empty text.
    return CompactSortedJsonObject({
        { QStringLiteral("website_name"), WebsiteName },
        { QStringLiteral("domain"), MainDomain(Domain) },
        { QStringLiteral("contacts"), Contacts },
        { QStringLiteral("expire_time"), ExpireTime },
        { QStringLiteral("mobile"), Mobile },
        { QStringLiteral("phone"), Phone },
        { QStringLiteral("company_address"), CompanyAddress },
        { QStringLiteral("company_name"), CompanyName },
        { QStringLiteral("license_num"), LicenseNum },
        { QStringLiteral("qq"), Qq },
    });
}
