/*
 * Shows three service pages in tabs and lets whichever first sends a bridge message end the
 * dialog. All three views share one callback body and the m_bridged flag.
 */
#include "tools/ui/FormCourier.h"

#include "tools/ServiceBridge.h"
#include "tools/ui/ServiceView.h"

#include <QTabWidget>
#include <QVBoxLayout>

TFormCourier::TFormCourier(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FormCourier"));
    setWindowTitle(QStringLiteral("快递"));
    setFixedSize(319, 392);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    bsSkinPageControl1 = new QTabWidget(this);
    bsSkinPageControl1->setObjectName(QStringLiteral("bsSkinPageControl1"));
    bsSkinPageControl1->setAccessibleName(QStringLiteral("快递"));
    bsSkinPageControl1->setStyleSheet(QStringLiteral("QTabBar::tab { height: 29px; }"));
    layout->addWidget(bsSkinPageControl1);

    const QString captions[3] = { QStringLiteral("快递查询"), QStringLiteral("物流查询"), QStringLiteral("国际货运") };
    for (int i = 0; i < 3; ++i) {
        auto* sheet = new QWidget(bsSkinPageControl1);
        sheet->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
        auto* sheetLayout = new QVBoxLayout(sheet);
        sheetLayout->setContentsMargins(0, 0, 0, 0);
        m_views[i] = CreateServiceView(sheet, [this](const QString& address) {
            // One message closes the window; a second one raised meanwhile is dropped.
            if (m_bridged)
                return;
            // Set before the signal, so a message arriving while a receiver runs is already
            // ignored. It is never reset: one dialog object forwards one address.
            m_bridged = true;
            Q_EMIT OpenInNewTab(address, 0);
            accept();
        });
        QWidget* view = m_views[i]->Widget();
        view->setObjectName(QStringLiteral("crm%1").arg(i + 1));
        view->setAccessibleName(captions[i]);
        sheetLayout->addWidget(view);
        bsSkinPageControl1->addTab(sheet, captions[i]);
    }
    bsSkinPageControl1->setCurrentIndex(0);
    // Loading starts once all views sit in their tabs, and all three pages load at once, not when
    // their tab is selected.
    for (int i = 0; i < 3; ++i)
        m_views[i]->Navigation().Load(CourierPageUrl(i));
}

// Defined here because destroying the unique_ptr members needs the complete TabView, which the
// header only declares.
TFormCourier::~TFormCourier() = default;
