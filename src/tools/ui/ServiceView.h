#pragma once

#include "browser/ui/TabView.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

// A Chromium view of a service page. Its script dialogs go through the bridge: a bridge
// message from the service site calls onBridge with the address, after the dialog's own
// call has returned; anything else is shown as an ordinary dialog in plain text. Without
// onBridge every dialog is ordinary.
std::unique_ptr<TabView> CreateServiceView(QWidget* parent, std::function<void(const QString& address)> onBridge);

// An alert, confirm or prompt of a page as a plain-text box; true when the user accepted.
bool ShowPageDialog(QWidget* parent, ScriptDialogKind kind, const QString& message);
