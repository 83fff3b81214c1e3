#pragma once

#include <QString>

// A site owner's request for certification, as the service's "GeneralApi"/"AddDomain"
// receives it in its one parameter "json".
struct TDomainRequest {
    QString WebsiteName;
    QString Domain; // as typed; sent as its main domain
    QString Contacts;
    QString ExpireTime; // "1", "2", "3" or "5" years
    QString Mobile;
    QString Phone;
    QString CompanyAddress;
    QString CompanyName;
    QString LicenseNum;
    QString Qq;

    // The compact JSON text, members sorted by name, every value a text.
    QString ToJson() const;
};
