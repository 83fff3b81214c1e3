#include "tools/ui/FormNetBank.h"

#include "tools/ServiceBridge.h"
#include "tools/ui/ServiceView.h"

#include <QVBoxLayout>

TFormNetBank::TFormNetBank(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FormNetBank"));
    setWindowTitle(QStringLiteral("安全网银"));
    setFixedSize(316 + 12, 360 + 12);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    // Bank pages open in the IE engine, which the banks' pages were made for.
    m_view = CreateServiceView(this, [this](const QString& address) {
        // One message closes the window; a second one raised meanwhile is dropped.
        if (m_bridged)
            return;
        m_bridged = true;
        Q_EMIT OpenInNewTab(address, 1);
        accept();
    });
    QWidget* view = m_view->Widget();
    view->setObjectName(QStringLiteral("crm"));
    view->setAccessibleName(QStringLiteral("安全网银"));
    layout->addWidget(view);
    m_view->Navigation().Load(NetBankPageUrl());
}

TFormNetBank::~TFormNetBank() = default;
