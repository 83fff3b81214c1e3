#include "tools/ui/ServiceView.h"

#include "common/Product.h"
#include "tools/ServiceBridge.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

bool ShowPageDialog(QWidget* parent, ScriptDialogKind kind, const QString& message)
{
    QMessageBox box(parent);
    box.setWindowTitle(QString::fromUtf8(ProductDisplayName));
    // The page's text is never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(message);
    box.setIcon(kind == ScriptDialogKind::Confirm ? QMessageBox::Question : QMessageBox::Information);
    QPushButton* ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    if (kind == ScriptDialogKind::Confirm)
        box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box.setDefaultButton(ok);
    box.exec();
    return box.clickedButton() == ok;
}

std::unique_ptr<TabView> CreateServiceView(QWidget* parent, std::function<void(const QString& address)> onBridge)
{
    std::unique_ptr<TabView> view = CreateTabView(EngineKind::Chromium, parent);
    if (!view)
        return view;
    TabView* raw = view.get();
    QPointer<QWidget> owner(parent);
    raw->SetScriptDialogHandler([raw, owner, onBridge](ScriptDialogKind kind, const QString& message) {
        // The view reports the dialog without its frame, so the page's own address stands
        // for the origin.
        const QString address = onBridge ? BridgeAddress(QUrl(raw->Url()), message) : QString();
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
