#pragma once

#include <QString>
#include <QUrl>

// The script bridge of the service pages: a page of the service site asks the browser to
// open an address in a normal tab by raising a script dialog whose text begins with
// "VESTRA:". Only the service site's own pages (main frame or frame) may use it, and only
// http and https addresses are opened; any other dialog is an ordinary one.

inline constexpr const char* kBridgePrefix = "VESTRA:";

// Whether the address belongs to the service site: same scheme, host and port as
// ServiceRoot().
bool IsServiceOrigin(const QUrl& address);

// The address a dialog asks to open, or empty when the dialog is not a bridge message: the
// text does not begin with the prefix (case-sensitively), the dialog does not come from the
// service site, or the address is not http or https.
QString BridgeAddress(const QUrl& dialogOrigin, const QString& message);

// The service pages, on ServiceRoot().
QString CourierPageUrl(int category); // 0 快递查询, 1 物流查询, 2 国际货运
QString NetBankPageUrl();
QString SoftwarePageUrl();
QString SoftwareSubmitUrl();
