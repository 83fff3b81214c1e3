/*
 * Saves, prints, searches and inspects the page of the current tab. Menu actions reach these
 * methods through ConnectPageCommands, and keys through HandlePageCommandKey. Page source and
 * snapshots are delivered to callbacks that may run after the window is gone, so these hold a
 * QPointer and test it before use. m_lastFind carries the last search over to the find window and
 * to F3.
 */
#include "app/ui/FormMain.h"

#include "app/ui/FrameBrowser2.h"
#include "app/ui/MainMenu.h"
#include "app/ui/PopupMenuBrowser.h"
#include "browser/ui/BrowserTab.h"
#include "browser/ui/FormFindWebPage.h"
#include "browser/ui/PageControl.h"
#include "browser/ui/TabManager.h"
#include "common/Messages.h"
#include "common/ui/MessageBox.h"
#include "common/ui/Questions.h"

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QSaveFile>

namespace {

// Part of a file name the user is offered: no folder separators.
QString FileNamePart(QString text)
{
    // A slash becomes an underscore, null characters are dropped and outer blanks are trimmed, so
    // "a/b " is offered as "a_b".
    text.replace(QLatin1Char('/'), QLatin1Char('_'));
    text.remove(QChar(0));
    return text.trimmed();
}

} // namespace

void TFormMain::ConnectPageCommands()
{
    TMainMenu* menu = m_frame->MainMenu;
    // Only TFormMain members without parameters fit this pointer type, so the checked flag of
    // triggered is dropped.
    const auto wire = [this](QAction* action, void (TFormMain::*command)()) {
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, command);
    };
    wire(menu->NSave, &TFormMain::SavePage);
    wire(menu->NSaveImage, &TFormMain::SavePageAsImage);
    wire(menu->NPrint, &TFormMain::PrintPage);
    wire(menu->NPrintPreview, &TFormMain::PrintPreview);
    wire(menu->NPageSetup, &TFormMain::PageSetup);
    wire(menu->NFind, &TFormMain::FindInPage);
    wire(menu->NDevelopTool, &TFormMain::ToggleDevTools);
    bsSkinPopupMenuBrowser1 = new TPopupMenuBrowser(menu, this);
}

// Ctrl+F acts on the press, while F12 and F3 act on the release. Auto-repeated releases are
// ignored, so holding F12 down toggles the tools once. Modifiers other than Ctrl, Shift and Alt
// are masked out, so they do not spoil the comparison.
void TFormMain::HandlePageCommandKey(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (event->type() == QEvent::KeyPress) {
        if (mods == Qt::ControlModifier && event->key() == Qt::Key_F)
            FindInPage();
        return;
    }
    if (event->isAutoRepeat())
        return;
    if (event->key() == Qt::Key_F12) {
        ToggleDevTools();
    } else if (event->key() == Qt::Key_F3) {
        // Works on a copy, so m_lastFind is not altered here. F3 sets direction 1 and Shift+F3
        // sets 0, whatever the last search used. Before the first search a default TFindInfo is
        // posted.
        auto find = std::make_unique<TFindInfo>(m_lastFind ? *m_lastFind : TFindInfo());
        find->direction = mods & Qt::ShiftModifier ? 0 : 1;
        QCoreApplication::postEvent(this, new PayloadEvent<TFindInfo>(WM_FIND_IN_PAGE, std::move(find)));
    }
}

void TFormMain::PrintPage()
{
    if (TBrowserTab* tab = m_tabs->CurrentTab(); tab && tab->View())
        tab->View()->Printing().Print(this);
}

void TFormMain::PrintPreview()
{
    TBrowserTab* tab = m_tabs->CurrentTab();
    // Engines that cannot preview get a message asking the user to switch to the IE engine. The
    // same message appears when there is no tab or no view.
    if (tab && tab->View() && tab->View()->Printing().CanPreview())
        tab->View()->Printing().PrintPreview(this);
    else
        ShowMessageBox(QStringLiteral("请切换到IE内核"), MB_ICONINFORMATION, this);
}

void TFormMain::PageSetup()
{
    TBrowserTab* tab = m_tabs->CurrentTab();
    if (tab && tab->View() && tab->View()->Printing().CanPreview())
        tab->View()->Printing().PageSetup(this);
    else
        ShowMessageBox(QStringLiteral("请切换到IE内核"), MB_ICONINFORMATION, this);
}

// Cleans the suggested name and hands over to the free function of the same name; the leading ::
// is what keeps this method from calling itself. Callers take an empty result to mean that no file
// was chosen.
QString TFormMain::AskSaveFileName(const QString& objectName, const QString& fileName, const QString& filter,
                                   const QString& suffix)
{
    Q_UNUSED(objectName)
    return ::AskSaveFileName(this, QString(), FileNamePart(fileName), filter, suffix);
}

void TFormMain::SavePage()
{
    TBrowserTab* tab = m_tabs->CurrentTab();
    TabView* view = tab ? tab->View() : nullptr;
    if (!view || m_closing)
        return;
    // An engine with its own save dialog does the whole job; only for the others is the HTML
    // fetched and written here.
    if (view->Source().HasEngineSaveDialog()) {
        view->Source().SaveWithEngineDialog(this);
        return;
    }
    QPointer<TFormMain> self(this);
    view->Source().ToHtml([self](const QString& html) {
        if (!self || self->m_closing)
            return;
        TBrowserTab* current = self->m_tabs->CurrentTab();
        if (!current)
            return;
        const QString path = self->AskSaveFileName(QStringLiteral("SaveDialogDownload"),
                                                   current->Page()->Caption + QStringLiteral(".html"),
                                                   QStringLiteral("html网页 (*.htm *.html)"), QStringLiteral("html"));
        // The window is tested again because it can go away while the dialog is open.
        if (path.isEmpty() || !self)
            return;
        // A page that declares "text/html;charset=utf-8" is written as UTF-8; any other is
        // written in the system's code page, which is UTF-8 here as well.
        QSaveFile file(path);
        // QSaveFile collects the data in a temporary file and only commit() puts it in place, so a
        // failure in any of the three steps leaves an existing file of that name as it was.
        if (!file.open(QIODevice::WriteOnly) || file.write(html.toUtf8() + '\n') < 0 || !file.commit())
            ShowMessageBox(QStringLiteral("保存失败！"), MB_ICONWARNING, self);
    });
}

void TFormMain::SavePageAsImage()
{
    TBrowserTab* tab = m_tabs->CurrentTab();
    TabView* view = tab ? tab->View() : nullptr;
    if (!view || m_closing)
        return;
    const QString path = AskSaveFileName(QStringLiteral("SaveDialog"), tab->Caption(),
                                         QStringLiteral("*.jpg (*.jpg *.jpeg)"), QStringLiteral("jpg"));
    if (path.isEmpty())
        return;
    // The view may have closed while the dialog was open.
    tab = m_tabs->CurrentTab();
    // The earlier view pointer is only compared, not followed, until it proves to be the view of
    // the tab that is current now.
    if (!tab || tab->View() != view)
        return;
    QPointer<TFormMain> self(this);
    view->Snapshot().Capture([self, path](const QImage& image) {
        if (!self)
            return;
        // The 90 is the JPEG quality on Qt's scale of 0 to 100. A null image and a failed write
        // end in the same message.
        if (image.isNull() || !image.save(path, "JPG", 90))
            ShowMessageBox(QStringLiteral("保存失败！"), MB_ICONINFORMATION, self);
    });
}

void TFormMain::ToggleDevTools()
{
    TBrowserTab* tab = m_tabs->CurrentTab();
    if (!tab || m_closing)
        return;
    if (tab->DevToolsOpen())
        m_tabs->CloseDevTools(tab);
    else
        m_tabs->OpenDevTools(tab);
}

TFormFindWebPage* TFormMain::FindWindow() const
{
    return m_findWindow;
}

void TFormMain::FindInPage()
{
    // WebKit has no find dialog of its own: both engines use this window.
    TBrowserTab* tab = m_tabs->CurrentTab();
    if (!tab || !tab->View() || m_closing)
        return;
    // Created on first use and then kept, so FindWindow returns null until the first search is
    // opened.
    if (!m_findWindow)
        m_findWindow = new TFormFindWebPage(this, this);
    QWidget* sheet = tab->Page();
    QWidget* view = tab->View()->Widget();
    // The size has to be settled before the move, since the x position depends on the window's
    // width.
    m_findWindow->adjustSize();
    const QPoint sheetLeft = sheet->mapToGlobal(QPoint(0, 0));
    // Right-aligned to the tab page with a gap of 25 pixels, level with the top of the view. A
    // page starting at x = 100 and 1000 wide, with a find window 300 wide, gives x = 775.
    m_findWindow->move(sheetLeft.x() + sheet->width() - m_findWindow->width() - 25, view->mapToGlobal(QPoint(0, 0)).y());
    m_findWindow->SetText(m_lastFind ? m_lastFind->text : QString());
    m_findWindow->show();
    m_findWindow->raise();
    m_findWindow->activateWindow();
}

void TFormMain::RunFind(const TFindInfo& find)
{
    // Stored even when the text is empty, so the find window then opens empty as well. The copy is
    // made before the old record is freed, so find may refer to that old record.
    m_lastFind = std::make_unique<TFindInfo>(find);
    // An empty text never reaches the engine.
    if (find.text.isEmpty())
        return;
    // Both settings are integers, and only the value 1 counts as set.
    if (TBrowserTab* tab = m_tabs->CurrentTab(); tab && tab->View())
        tab->View()->Find().Find(find.text, find.direction == 1, find.matchCase == 1);
}
