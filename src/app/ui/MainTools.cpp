/*
 * Connects the tool strip and some menu items to the built-in tools and runs their windows. Most
 * click methods follow one path: give up if the main window is closing, create the form as its
 * child, connect the form's signals, place it beside its button, then run it modally through
 * RunModal. Addresses and downloads chosen in a form are posted to the main window as events
 * instead of being handled inside the form's signal. The translator is the one form remembered in
 * a member, which keeps a second one from opening.
 */
#include "app/ui/MainTools.h"

#include "app/BrowserStores.h"
#include "app/ui/ChromeIcons.h"
#include "app/ui/FormMain.h"
#include "app/ui/FrameBrowser2.h"
#include "app/ui/MainMenu.h"
#include "browser/ui/TabManager.h"
#include "common/Endpoints.h"
#include "common/Messages.h"
#include "common/ui/MessageBox.h"
#include "download/DownloadInfo.h"
#include "tools/Translate.h"
#include "tools/ui/FormAbout.h"
#include "tools/ui/FormCalculator.h"
#include "tools/ui/FormCourier.h"
#include "tools/ui/FormManageSoftware.h"
#include "tools/ui/FormNetBank.h"
#include "tools/ui/FormScreenCapture.h"
#include "tools/ui/FormTranslate.h"
#include "tools/ui/Launchers.h"
#include "tools/ui/ToolPlacement.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QToolButton>

#include <memory>

namespace {

// Shows a tool window modally and frees it, unless the main window took it along while it
// was open (the window's children go with it).
template <typename Form>
void RunModal(Form* form)
{
    // Turns null by itself if the form is destroyed while exec runs its event loop.
    QPointer<Form> guard(form);
    form->exec();
    // Deleting a null pointer does nothing, so a form already freed by its parent is not freed
    // twice.
    delete guard.data();
}

} // namespace

// The window's frame, its buttons and its menu must exist before this runs, since they are used
// here unchecked. The window becomes the parent, so it must also outlive this object, which keeps
// a reference to it.
TMainTools::TMainTools(TFormMain& window, TBrowserStores& stores)
    : QObject(&window)
    , m_window(window)
    , m_stores(stores)
{
    setObjectName(QStringLiteral("MainTools"));
    TFrameBrowser2* frame = window.Frame();
    connect(frame->SpeedButtonNetBank, &QToolButton::clicked, this, &TMainTools::SpeedButtonNetBankClick);
    connect(frame->SpeedButtonWrite, &QToolButton::clicked, this, &TMainTools::SpeedButtonWriteClick);
    connect(frame->SpeedButtonCalc, &QToolButton::clicked, this, &TMainTools::SpeedButtonCalcClick);
    connect(frame->SpeedButtonTranslate, &QToolButton::clicked, this, &TMainTools::SpeedButtonTranslateClick);
    connect(frame->SpeedButtonScreenshot, &QToolButton::clicked, this, &TMainTools::SpeedButtonScreenshotClick);
    connect(frame->SpeedButtonCourier, &QToolButton::clicked, this, &TMainTools::SpeedButtonCourierClick);

    // The catalogue's button lives in a panel of its own, which the window keeps hidden.
    QWidget* panel = frame->bsSkinPanelManageSoftware;
    // A widget takes only one layout, so the panel must come here without one.
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    m_manageSoftware = new QToolButton(panel);
    m_manageSoftware->setObjectName(QStringLiteral("SpeedButtonManageSoftware"));
    m_manageSoftware->setText(QStringLiteral("软件市场"));
    m_manageSoftware->setAccessibleName(QStringLiteral("软件市场"));
    m_manageSoftware->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_manageSoftware->setAutoRaise(true);
    m_manageSoftware->setFocusPolicy(Qt::TabFocus);
    m_manageSoftware->setFixedHeight(28);
    row->addWidget(m_manageSoftware);
    connect(m_manageSoftware, &QToolButton::clicked, this, &TMainTools::ManageSoftwareClick);

    TMainMenu* menu = frame->MainMenu;
    // Undoes TMainMenu::DisableMissingWindows for this item, and for About below, whose windows
    // are provided here.
    menu->NInternetOption->setEnabled(true);
    connect(menu->NInternetOption, &QAction::triggered, this, &TMainTools::NInternetOptionClick);
    menu->About->setEnabled(true);
    connect(menu->About, &QAction::triggered, this, &TMainTools::AboutClick);
    // The site's own home page, not the navigation page that new tabs show.
    connect(menu->NOfficialWebsite, &QAction::triggered, this, [this] {
        if (!Closing())
            m_window.Tabs().OpenInNewTab(ServiceRoot());
    });
    connect(menu->NTieba, &QAction::triggered, this, [this] {
        if (!Closing())
            m_window.Tabs().OpenInNewTab(TiebaUrl());
    });
}

// Asked anew at each click: a form opened as a child of a window that is being taken down would go
// with it in the middle of exec.
bool TMainTools::Closing() const
{
    return m_window.IsClosing();
}

// Copies the address into an event owned by the queue, so it outlives the form that sent it. The
// form's signal returns before the window acts on the message, and engine travels along as the
// event's extra value.
void TMainTools::PostOpenInNewTab(const QString& address, int engine)
{
    QCoreApplication::postEvent(&m_window,
                                new PayloadEvent<QString>(WM_OPEN_IN_NEW_TAB, std::make_unique<QString>(address), engine));
}

void TMainTools::SpeedButtonNetBankClick()
{
    if (Closing())
        return;
    auto* form = new TFormNetBank(&m_window);
    // Connected before RunModal, which returns only once the form is closed.
    connect(form, &TFormNetBank::OpenInNewTab, this, &TMainTools::PostOpenInNewTab);
    PlaceBesideButton(form, m_window.Frame()->SpeedButtonNetBank);
    RunModal(form);
}

void TMainTools::SpeedButtonWriteClick()
{
    if (!Closing())
        StartHandwritingTool(m_window.Frame()->SpeedButtonWrite);
}

void TMainTools::SpeedButtonCalcClick()
{
    if (Closing())
        return;
    auto* form = new TFormCalculator(&m_window);
    PlaceBesideButton(form, m_window.Frame()->SpeedButtonCalc);
    RunModal(form);
}

void TMainTools::SpeedButtonTranslateClick()
{
    // m_translate becomes null when RunModal deletes the form, so the button works again after
    // closing without a reset here. While the form is open, a second call from the key or the
    // button ends here.
    if (Closing() || m_translate)
        return;
    // Read again at each opening, so a key entered in the meantime is picked up without a restart.
    const QString apiKey = ReadTranslateApiKey(m_stores.Paths().appDir);
    if (apiKey.isEmpty()) {
        // Without it every request is refused: say so instead of translating nothing.
        ShowMessageBox(QStringLiteral("翻译服务的密钥没有设置（dat/install.ini），无法翻译。"), MB_ICONERROR, &m_window);
        return;
    }
    // Stored before RunModal: the guard above has to hold while exec is running.
    m_translate = new TFormTranslate(apiKey, &m_window);
    PlaceBesideButton(m_translate, m_window.Frame()->SpeedButtonTranslate);
    RunModal(m_translate.data());
}

void TMainTools::SpeedButtonScreenshotClick()
{
    if (!Closing())
        TFormScreenCapture::Run(&m_window);
}

void TMainTools::SpeedButtonCourierClick()
{
    if (Closing())
        return;
    auto* form = new TFormCourier(&m_window);
    connect(form, &TFormCourier::OpenInNewTab, this, &TMainTools::PostOpenInNewTab);
    PlaceBesideButton(form, m_window.Frame()->SpeedButtonCourier);
    RunModal(form);
}

void TMainTools::ManageSoftwareClick()
{
    // There may be no download queue. The catalogue needs one by reference, so it does not open
    // without it.
    TDownloadQueue* queue = m_stores.Downloads();
    if (Closing() || !queue)
        return;
    auto* form = new TFormManageSoftware(*queue, &m_window);
    connect(form, &TFormManageSoftware::OpenInNewTab, this, &TMainTools::PostOpenInNewTab);
    // The request is copied into the event, so the form may reuse or drop its own after the
    // signal. The window handles it as WM_NEW_DOWNLOAD.
    connect(form, &TFormManageSoftware::NewDownloadRequested, this, [this](const TDownloadInfo& request) {
        QCoreApplication::postEvent(&m_window,
                                    new PayloadEvent<TDownloadInfo>(WM_NEW_DOWNLOAD, std::make_unique<TDownloadInfo>(request)));
    });
    RunModal(form);
}

void TMainTools::NInternetOptionClick()
{
    if (!Closing())
        OpenInternetOptions(&m_window);
}

void TMainTools::AboutClick()
{
    if (Closing())
        return;
    auto* form = new TFormAbout(ChromeIcon(QStringLiteral("logo")).pixmap(48, 48), &m_window);
    connect(form, &TFormAbout::OpenInNewTab, this, &TMainTools::PostOpenInNewTab);
    RunModal(form);
}

// Null whenever no translator is open, so callers must check, and must not keep the pointer past
// the closing of the form.
TFormTranslate* TMainTools::Translator() const
{
    return m_translate.data();
}
