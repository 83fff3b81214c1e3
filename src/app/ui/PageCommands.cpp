/*
 * Carries out the print, save, find and developer tools commands for the main window's current tab
 * and opens their dialogs over that window. HandleKey maps keys to the commands; F3 does not
 * search itself but posts WM_FIND_IN_PAGE to the window, with a copy of the request RunFind last
 * stored. Saving a page or a picture of it ends in a callback, so this object and the tabs are
 * tested again on the way.
 */
#include "app/ui/PageCommands.h"

#include "app/ui/ImageSaveTasks.h"
#include "browser/ui/BrowserTab.h"
#include "browser/ui/FormFindWebPage.h"
#include "browser/ui/PageControl.h"
#include "browser/ui/TabManager.h"
#include "common/Messages.h"
#include "common/ui/MessageBox.h"
#include "common/ui/Questions.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QSaveFile>

namespace {

// Part of a file name the user is offered: no folder separators.
QString FileNamePart(QString text)
{
    // A caption such as "News 1/2" is offered as "News 1_2"; a null character is dropped.
    text.replace(QLatin1Char('/'), QLatin1Char('_'));
    text.remove(QChar(0));
    return text.trimmed();
}

} // namespace

TPageCommands::TPageCommands(QWidget* window, TTabManager& tabs)
    : QObject(window)
    , m_window(window)
    , m_tabs(tabs)
{
}

TPageCommands::~TPageCommands() = default;

// Ctrl+F acts on the press, F3 and F12 on the release. Every press returns early and auto-repeated
// releases are dropped, so holding F12 does not flip the tools open and shut.
void TPageCommands::HandleKey(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (event->type() == QEvent::KeyPress) {
        // Ctrl must be the only modifier held: Ctrl+Shift+F does nothing here.
        if (mods == Qt::ControlModifier && event->key() == Qt::Key_F)
            FindInPage();
        return;
    }
    if (event->isAutoRepeat())
        return;
    if (event->key() == Qt::Key_F12) {
        ToggleDevTools();
    } else if (event->key() == Qt::Key_F3) {
        // Works on a copy, so the stored request changes only when RunFind stores the new one. F3
        // sets direction 1 and Shift+F3 sets 0; the event takes ownership of the copy.
        auto find = std::make_unique<TFindInfo>(m_lastFind ? *m_lastFind : TFindInfo());
        find->direction = mods & Qt::ShiftModifier ? 0 : 1;
        QCoreApplication::postEvent(m_window, new PayloadEvent<TFindInfo>(WM_FIND_IN_PAGE, std::move(find)));
    }
}

void TPageCommands::PrintPage()
{
    if (TBrowserTab* tab = m_tabs.CurrentTab(); tab && tab->View())
        tab->View()->Printing().Print(m_window);
}

void TPageCommands::PrintPreview()
{
    TBrowserTab* tab = m_tabs.CurrentTab();
    // Having no tab, no view or a view that cannot preview all end in the same message.
    if (tab && tab->View() && tab->View()->Printing().CanPreview())
        tab->View()->Printing().PrintPreview(m_window);
    else
        ShowMessageBox(QStringLiteral("请切换到IE内核"), MB_ICONINFORMATION, m_window);
}

void TPageCommands::PageSetup()
{
    TBrowserTab* tab = m_tabs.CurrentTab();
    if (tab && tab->View() && tab->View()->Printing().CanPreview())
        tab->View()->Printing().PageSetup(m_window);
    else
        ShowMessageBox(QStringLiteral("请切换到IE内核"), MB_ICONINFORMATION, m_window);
}

// The global function needs the leading "::" because this member hides it. Callers take an empty
// result as "do not save".
QString TPageCommands::AskSaveFileName(const QString& objectName, const QString& fileName, const QString& filter,
                                   const QString& suffix)
{
    Q_UNUSED(objectName)
    return ::AskSaveFileName(m_window, QString(), FileNamePart(fileName), filter, suffix);
}

void TPageCommands::SavePage()
{
    TBrowserTab* tab = m_tabs.CurrentTab();
    TabView* view = tab ? tab->View() : nullptr;
    if (!view || m_tabs.IsClosing())
        return;
    // An engine with its own save dialog does the whole job; the rest is for those that only hand
    // over their HTML.
    if (view->Source().HasEngineSaveDialog()) {
        view->Source().SaveWithEngineDialog(m_window);
        return;
    }
    // The HTML may arrive after this object is gone; the guarded pointer is then null and the
    // callback stops before it touches a member.
    QPointer<TPageCommands> self(this);
    view->Source().ToHtml([self](const QString& html) {
        if (!self || self->m_tabs.IsClosing())
            return;
        TBrowserTab* current = self->m_tabs.CurrentTab();
        if (!current)
            return;
        const QString path = self->AskSaveFileName(QStringLiteral("SaveDialogDownload"),
                                                   current->Page()->Caption + QStringLiteral(".html"),
                                                   QStringLiteral("html网页 (*.htm *.html)"), QStringLiteral("html"));
        if (path.isEmpty() || !self)
            return;
        // A page that declares "text/html;charset=utf-8" is written as UTF-8; any other is
        // written in the system's code page, which is UTF-8 here as well.
        QSaveFile file(path);
        // The three steps stop at the first failure. QSaveFile replaces the target only in
        // commit(), so a failed save leaves an existing file as it was.
        if (!file.open(QIODevice::WriteOnly) || file.write(html.toUtf8() + '\n') < 0 || !file.commit())
            ShowMessageBox(QStringLiteral("保存失败！"), MB_ICONWARNING, self->m_window);
    });
}

void TPageCommands::SavePageAsImage()
{
    TBrowserTab* tab = m_tabs.CurrentTab();
    TabView* view = tab ? tab->View() : nullptr;
    if (!view || m_tabs.IsClosing())
        return;
    const QString path = AskSaveFileName(QStringLiteral("SaveDialog"), tab->Caption(),
                                         QStringLiteral("*.jpg (*.jpg *.jpeg)"), QStringLiteral("jpg"));
    if (path.isEmpty())
        return;
    // The view may have closed while the dialog was open.
    tab = m_tabs.CurrentTab();
    // Compares addresses only, so a view that is gone is not touched. Switching to another tab
    // during the dialog also ends the save.
    if (!tab || tab->View() != view)
        return;
    QPointer<TPageCommands> self(this);
    view->Snapshot().Capture([self, path](const QImage& image) {
        if (!self)
            return;
        if (image.isNull() || !image.save(path, "JPG", 90))
            ShowMessageBox(QStringLiteral("保存失败！"), MB_ICONINFORMATION, self->m_window);
    });
}

void TPageCommands::ToggleDevTools()
{
    TBrowserTab* tab = m_tabs.CurrentTab();
    if (!tab || m_tabs.IsClosing())
        return;
    if (tab->DevToolsOpen())
        m_tabs.CloseDevTools(tab);
    else
        m_tabs.OpenDevTools(tab);
}

TFormFindWebPage* TPageCommands::FindWindow() const
{
    return m_findWindow;
}

void TPageCommands::FindInPage()
{
    // WebKit has no find dialog of its own: both engines use this window.
    TBrowserTab* tab = m_tabs.CurrentTab();
    if (!tab || !tab->View() || m_tabs.IsClosing())
        return;
    // The guarded pointer turns null when the find window is deleted, and the next call makes a
    // new one; until then the same window is reused.
    if (!m_findWindow)
        m_findWindow = new TFormFindWebPage(m_window, m_window);
    QWidget* sheet = tab->Page();
    QWidget* view = tab->View()->Widget();
    // The size must be settled before the width is used below. With the sheet at x 100 and 1000
    // wide, and a find window 300 wide, x is 100 + 1000 - 300 - 25 = 775.
    m_findWindow->adjustSize();
    const QPoint sheetLeft = sheet->mapToGlobal(QPoint(0, 0));
    m_findWindow->move(sheetLeft.x() + sheet->width() - m_findWindow->width() - 25, view->mapToGlobal(QPoint(0, 0)).y());
    m_findWindow->SetText(m_lastFind ? m_lastFind->text : QString());
    m_findWindow->show();
    m_findWindow->raise();
    m_findWindow->activateWindow();
}

void TPageCommands::RunFind(const TFindInfo& find)
{
    // Stored before the test for empty text, so an empty request also replaces the one F3 repeats.
    m_lastFind = std::make_unique<TFindInfo>(find);
    // An empty text never reaches the engine.
    if (find.text.isEmpty())
        return;
    if (TBrowserTab* tab = m_tabs.CurrentTab(); tab && tab->View())
        tab->View()->Find().Find(find.text, find.direction == 1, find.matchCase == 1);
}

void TPageCommands::SaveImage(const QUrl& source)
{
    // The dialog offers the picture's own name and extension.
    const QString fileName = QFileInfo(source.path()).fileName();
    // For a path ending in "photo.png" the suffix is "png" and the filter "*.png (*.png)"; without
    // a suffix the filter is "* (*)".
    const QString suffix = QFileInfo(fileName).suffix();
    const QString pattern = suffix.isEmpty() ? QStringLiteral("*") : QStringLiteral("*.") + suffix;
    const QString path = AskSaveFileName(QStringLiteral("SaveDialog"), fileName,
                                         QStringLiteral("%1 (%1)").arg(pattern), suffix);
    if (path.isEmpty() || m_tabs.IsClosing())
        return;
    // Made on the first save and then kept, so Finished is connected once and a failed save shows
    // one box, however many came before it.
    if (!m_imageSaves) {
        m_imageSaves = new TImageSaveTasks(this);
        connect(m_imageSaves, &TImageSaveTasks::Finished, this, [this](const QString&, bool ok) {
            if (!ok && !m_tabs.IsClosing())
                ShowMessageBox(QStringLiteral("保存失败！"), MB_ICONWARNING, m_window);
        });
    }
    m_imageSaves->Start(source.toString(), path);
}
