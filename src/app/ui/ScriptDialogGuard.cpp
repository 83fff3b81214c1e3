#include "app/ui/ScriptDialogGuard.h"

#include "browser/ui/BrowserTab.h"
#include "browser/ui/PageControl.h"
#include "browser/ui/TabManager.h"
#include "common/ui/MessageBox.h"

#include <QDateTime>
#include <QUrl>

namespace {

// A dialog that opens sooner than this after the page's last one closed follows it closely.
constexpr qint64 kDialogBurstGapMs = 1000;
// The dialog of a close run after which the user may leave the page.
constexpr int kDialogBurstCount = 3;

} // namespace

TScriptDialogGuard::TScriptDialogGuard(QWidget* window, TTabManager& tabs)
    : m_window(window)
    , m_tabs(tabs)
{
}

QString ScriptDialogText(const QString& pageAddress, const QString& message)
{
    const QUrl url(pageAddress);
    QString origin;
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        origin = url.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo
                              | QUrl::StripTrailingSlash);
    else if (url.isLocalFile())
        origin = QStringLiteral("本地文件");
    if (origin.isEmpty())
        return message;
    return origin + QStringLiteral(" 上的网页显示：\n\n") + message;
}

bool TScriptDialogGuard::Show(TabView* view, ScriptDialogKind dialogKind, const QString& message)
{
    const bool unanswered = dialogKind != ScriptDialogKind::Confirm;
    if (m_tabs.IsClosing())
        return unanswered;
    DialogBurst& burst = m_bursts[view];
    if (burst.blocked)
        return unanswered;
    const qint64 openedMs = QDateTime::currentMSecsSinceEpoch();
    burst.count = burst.count > 0 && openedMs - burst.lastClosedMs < kDialogBurstGapMs ? burst.count + 1 : 1;

    // The box says which site speaks, over that site's own tab: a background page must not
    // pass its words off as the one the user is looking at.
    if (TBrowserTab* tab = m_tabs.TabOfView(view)) {
        const int index = m_tabs.PageIndexOf(tab);
        if (index > 0 && index != m_tabs.Pages()->ActivePageIndex())
            m_tabs.Pages()->SetActivePageIndex(index);
    }
    const QString text = ScriptDialogText(view->Url(), message);
    QPointer<TabView> guard(view);
    bool accepted = true;
    if (dialogKind == ScriptDialogKind::Confirm)
        accepted = ShowMessageBox(text, MB_OKCANCEL | MB_ICONQUESTION, m_window) == IDOK;
    else
        ShowMessageBox(text, MB_ICONINFORMATION, m_window);
    if (!guard || m_tabs.IsClosing())
        return accepted;
    DialogBurst& after = m_bursts[view];
    after.lastClosedMs = QDateTime::currentMSecsSinceEpoch();
    if (after.count < kDialogBurstCount)
        return accepted;

    // A page that opens its boxes one after another as soon as each closes would hold the
    // user for ever: offer to close it.
    after.count = 0;
    const QString question = QStringLiteral("此网页正在连续弹出对话框。\n\n是否关闭此网页？");
    if (ShowMessageBox(question, MB_YESNO | MB_ICONQUESTION, m_window) != IDYES || !guard || m_tabs.IsClosing())
        return accepted;
    m_bursts[view].blocked = true;
    // Further calls throw, which ends a script that loops on them; the engine that runs
    // scripts on this thread would otherwise never return to the event loop.
    view->Source().RunScript(QStringLiteral(
        "(function(){var f=function(){throw new Error('blocked');};"
        "window.alert=f;window.confirm=f;window.prompt=f;})();"));
    if (TBrowserTab* tab = m_tabs.TabOfView(view)) {
        const int index = m_tabs.PageIndexOf(tab);
        if (index > 0)
            m_tabs.PostClose(index);
    }
    return accepted;
}

