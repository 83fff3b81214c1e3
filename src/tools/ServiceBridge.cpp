/*
 * Decides whether a script dialog is a request to open an address, and builds the addresses of the
 * service pages. BridgeAddress checks the prefix, then the dialog's origin through
 * IsServiceOrigin, and only then parses the rest as a URL. The page functions append relative
 * paths, so ServiceRoot() has to end with a slash.
 */
#include "tools/ServiceBridge.h"

#include "common/Endpoints.h"

bool IsServiceOrigin(const QUrl& address)
{
    const QUrl service(ServiceRoot());
    if (!address.isValid() || address.host().isEmpty())
        return false;
    const QString scheme = address.scheme().toLower();
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    const int serviceDefault = service.scheme().toLower() == QLatin1String("https") ? 443 : 80;
    return scheme == service.scheme().toLower() && address.host().compare(service.host(), Qt::CaseInsensitive) == 0
        && address.port(defaultPort) == service.port(serviceDefault);
}

QString BridgeAddress(const QUrl& dialogOrigin, const QString& message)
{
    if (!message.startsWith(QLatin1String(kBridgePrefix), Qt::CaseSensitive))
        return {};
    if (!IsServiceOrigin(dialogOrigin))
        return {};
    const QString address = message.mid(static_cast<int>(qstrlen(kBridgePrefix)));
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return {};
    // Returns the text as the page wrote it, not a form rebuilt by QUrl.
    return address;
}

QString CourierPageUrl(int category)
{
    return ServiceRoot() + QStringLiteral("home/index.php?s=/Courier/index/category/%1").arg(category);
}

QString NetBankPageUrl()
{
    return ServiceRoot() + QStringLiteral("home/index.php?s=/NetBank/index");
}

QString SoftwarePageUrl()
{
    return ServiceRoot() + QStringLiteral("home/index.php?s=/Software/index");
}

QString SoftwareSubmitUrl()
{
    return ServiceRoot() + QStringLiteral("home/index.php?s=/Software/Submit");
}
