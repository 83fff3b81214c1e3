#include "tools/ui/ServiceView.h"

#include "common/ui/MessageBox.h"
#include "tools/ServiceBridge.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

bool ShowPageDialog(QWidget* parent, ScriptDialogKind kind, const QString& message)
{
    // Through the program's one message box: the page's text is shown as plain text.
    if (kind == ScriptDialogKind::Confirm)
        return ShowMessageBox(message, MB_OKCANCEL | MB_ICONQUESTION, parent) == IDOK;
    ShowMessageBox(message, MB_ICONINFORMATION, parent);
    return true;
}

std::unique_ptr<TabView> CreateServiceView(QWidget* parent, std::function<void(const QString& address)> onBridge)
{
    std::unique_ptr<TabView> view = CreateTabView(EngineKind::Chromium, parent);
    if (!view)
        return view;
    TabView* raw = view.get();
    QPointer<QWidget> owner(parent);
    raw->SetScriptDialogHandler([raw, owner, onBridge](ScriptDialogKind kind, const QString& message) {
        // The frame that raised it decides, not the page around it; only when the engine
        // does not say does the page's own address stand for it.
        const QUrl origin = raw->ScriptDialogOrigin().isEmpty() ? QUrl(raw->Url()) : raw->ScriptDialogOrigin();
        const QString address = onBridge ? BridgeAddress(origin, message) : QString();
        if (!address.isEmpty()) {
            // Closing the window from inside the engine's dialog call would pull the view
            // away under it: act once the call has returned.
            QTimer::singleShot(0, raw, [onBridge, address] { onBridge(address); });
            return false;
        }
        return ShowPageDialog(owner, kind, message);
    });
    return view;
}
