/*
 * Clears the browsing data of the Chromium engine by forwarding each request to the default web
 * engine profile. The object holds no state of its own, so several may exist at once, and clearing
 * through one affects every page on that profile.
 */
#include "browser/chromium/ChromiumStores.h"

#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

namespace {

class TChromiumStores : public TEngineStores {
public:
    QString Name() const override { return QStringLiteral("Chromium"); }

    void ClearCache() override { Profile()->clearHttpCache(); }
    void ClearCookies() override { Profile()->cookieStore()->deleteAllCookies(); }
    void ClearVisitedLinks() override { Profile()->clearAllVisitedLinks(); }

private:
    // The tabs' pages are made on the default profile.
    static QWebEngineProfile* Profile() { return QWebEngineProfile::defaultProfile(); }
};

} // namespace

std::unique_ptr<TEngineStores> CreateChromiumStores()
{
    return std::make_unique<TChromiumStores>();
}
