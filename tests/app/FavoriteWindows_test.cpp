// The favorite windows as the running browser opens them: every way to the quick add, the
// bar's edit form, the organiser and the bookmark window, and the bar rebuilt after each.
#include "app/ui/ClickLabel.h"
#include "app/ui/MainMenu.h"
#include "app/ui/PageCommands.h"
#include "app/ui/PopupMenuBrowser.h"
#include "common/ui/MessageBox.h"
#include "favorites/Favorites.h"
#include "favorites/ui/FavButton.h"
#include "favorites/ui/FavoritesBar.h"
#include "favorites/ui/FormAddToFav.h"
#include "favorites/ui/FormImportExportFav.h"
#include "favorites/ui/FormManageFav.h"
#include "favorites/ui/FormNewFav.h"
#include "storage/Config.h"
#include "storage/Db.h"
#include "support/ui/Accessibility.h"
#include "support/ui/MainWindowFixture.h"
#include "support/ui/ModalAnswer.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

namespace {

// Works the favorites through the running main window and compares two views of the result: the
// buttons on the bar, and the rows read back over a separate database connection. Rows a test
// needs at the start are stored before the window is started, so that the bar is first built with
// them. Answers to modal dialogs are armed before the command that opens them, since the dialog
// holds control until it is closed. The bar follows a change through the event loop, so tests wait
// for the new names, or deliver the window's posted events before checking that no rebuild ran.
class FavoriteWindowsTest : public MainWindowFixture {
protected:
    // Reads over a new connection and a new store, so the result is what the database holds and
    // not what the window keeps in memory. The open is checked with EXPECT because ASSERT cannot
    // be used in a function that returns a value.
    TFavList StoredFavorites()
    {
        TDb db;
        EXPECT_TRUE(db.Open(m_dbPath));
        TFavorites store(db);
        store.Load();
        return store.List();
    }

    void Store(const QString& name, const QString& path)
    {
        TDb db;
        ASSERT_TRUE(db.Open(m_dbPath));
        ASSERT_TRUE(TFavorites(db).Add(name, Server().Url(path), TFavorites::kNewRanking));
    }

    TFavoritesBar* Bar() const { return m_form->FavoritesBar(); }
    TMainMenu* Menu() const { return Frame()->MainMenu; }

    // Takes the first line of each hint as the name; a hint without a line break is taken whole.
    // The list also holds the bar's buttons that are not stored favorites.
    QStringList ButtonNames() const
    {
        QStringList names;
        for (TFavButton* button : Bar()->Buttons())
            names << button->Hint().section(QLatin1Char('\n'), 0, 0);
        return names;
    }

    // Returns the first match in bar order, so with equal names the later ones cannot be reached
    // this way. Null when there is no match.
    TFavButton* ButtonNamed(const QString& name) const
    {
        for (TFavButton* button : Bar()->Buttons()) {
            if (button->Hint().section(QLatin1Char('\n'), 0, 0) == name)
                return button;
        }
        return nullptr;
    }

    // Looks the item up by its exact caption. Call PrepareContextMenu for the button first, so
    // that the menu is set up for it.
    QAction* PopupItem(const QString& text) const
    {
        for (QAction* action : Bar()->PopupMenu()->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

    // A rebuild makes new buttons while the old ones wait for their deletion, so the first
    // button stays the same object exactly when no rebuild ran.
    bool RebuiltSince(TFavButton* first) const { return Bar()->Buttons().value(0) != first; }
};

TEST_F(FavoriteWindowsTest, EveryWayToTheQuickAddOpensItWithThePageAndTheBarShowsTheNewFavorite)
{
    Start(Server().Url("/page/one"), 1);
    const QString address = Server().Url("/page/one");
    // The ways below add the current page, so the address box must already show it.
    ASSERT_EQ(Frame()->EditUrl->text(), address);
    EXPECT_EQ(Frame()->ImageFavAdd->accessibleName(), QStringLiteral("添加到收藏夹"));

    const struct {
        const char* way;
        std::function<void()> open;
    } ways[] = {
        { "menu", [&] { Menu()->NFavoriteAdd->trigger(); } },
        { "popup copy of the menu", [&] { m_form->PageMenu()->Copy("NFavoriteAdd")->trigger(); } },
        { "star in the address bar", [&] { Click(Frame()->ImageFavAdd); } },
        { "bar's button", [&] { Bar()->SpeedButtonFav()->click(); } },
        // From the address box, whose own Ctrl+D would delete the character after the cursor.
        { "Ctrl+D", [&] {
             Frame()->EditUrl->setFocus();
             // With the cursor at the start, a Ctrl+D taken by the box would cut the first
             // character, and the comparison of the address at the end of the loop would show it.
             Frame()->EditUrl->setCursorPosition(0);
             Key(Qt::Key_D, Qt::ControlModifier, Frame()->EditUrl);
         } },
        { "page menu", [&] {
             // The built menu belongs to the caller. The pointer frees it once the item has been
             // triggered and the dialog is done.
             std::unique_ptr<QMenu> menu(m_form->PageCommands()->BuildContextMenu(Tabs().CurrentTab()->View(), ContextMenuData()));
             for (QAction* item : menu->actions()) {
                 // The entry is recognised by the number in its data, not by its caption.
                 if (item->data().toInt() == 12 && item->isEnabled())
                     item->trigger();
             }
         } },
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        // A name of its own for each way, such as "Via menu", so that finding it on the bar cannot
        // be the result of an earlier round.
        const QString name = QStringLiteral("Via ") + QString::fromUtf8(way.way);
        QString shownName;
        bool shown = false;
        AnswerNextModal<TFormAddToFav>([&](TFormAddToFav* form) {
            shown = true;
            shownName = form->bsSkinEditName->text();
            // The name goes in with spaces around it, while the bar and the row are checked for
            // the bare name: the form has to trim it.
            form->bsSkinEditName->setText(QStringLiteral("  ") + name + QStringLiteral(" "));
            form->bsSkinButtonAdd->click();
        });
        way.open();
        // The wait allows for a way that opens the dialog after its call has returned.
        ASSERT_TRUE(WaitFor([&] { return shown; }));
        EXPECT_EQ(shownName, "Page one");
        ASSERT_TRUE(WaitFor([&] { return ButtonNames().contains(name); }));
        // A new favorite is expected at the end of the list.
        EXPECT_EQ(StoredFavorites().last().fav_name, name);
        EXPECT_EQ(StoredFavorites().last().fav_url, address);
        EXPECT_EQ(Frame()->EditUrl->text(), address);
    }
    // The same address added each time: nothing stops that.
    EXPECT_EQ(StoredFavorites().size(), static_cast<int>(std::size(ways)));

    // Cancelled: nothing stored, no rebuild.
    TFavButton* first = Bar()->Buttons().value(0);
    AnswerNextModal<TFormAddToFav>([](TFormAddToFav* form) { form->bsSkinButtonCancel->click(); });
    Menu()->NFavoriteAdd->trigger();
    // Delivers what is posted to the window. A rebuild waiting in the queue would run here;
    // without this step the check below could pass too early.
    QCoreApplication::sendPostedEvents(m_form);
    EXPECT_FALSE(RebuiltSince(first));
    EXPECT_EQ(StoredFavorites().size(), static_cast<int>(std::size(ways)));
}

TEST_F(FavoriteWindowsTest, WithShortcutsOffCtrlDAndCtrlMOpenNothingWhileTheMenuStillDoes)
{
    Setting(TConfig::KeyDisableHotKeys, "1");
    Start(Server().Url("/page/one"), 1);
    int added = 0;
    int organised = 0;
    // Both answerers live until the end of the test and turn down whatever opens, so an unexpected
    // dialog is counted instead of blocking the test.
    ModalAnswerer<TFormAddToFav> addAnswers([&](TFormAddToFav* form) {
        ++added;
        form->reject();
    });
    ModalAnswerer<TFormManageFav> manageAnswers([&](TFormManageFav* form) {
        ++organised;
        form->reject();
    });
    Key(Qt::Key_D, Qt::ControlModifier);
    Key(Qt::Key_M, Qt::ControlModifier);
    // A queued opening would run here.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(added + organised, 0);

    Menu()->NFavoriteAdd->trigger();
    Menu()->NFavoriteManage->trigger();
    // No wait is needed: the menu commands return after their dialogs have been rejected.
    EXPECT_EQ(added, 1);
    EXPECT_EQ(organised, 1);
}

TEST_F(FavoriteWindowsTest, EditingFromTheBarChangesEveryFavoriteWithThatAddress)
{
    Store("Twin one", "/page/twin");
    Store("Other", "/page/other");
    Store("Twin two", "/page/twin");
    Start(std::nullopt, 1);
    // Five buttons are on the bar besides the three stored favorites.
    ASSERT_TRUE(WaitFor([&] { return ButtonNames().size() == 5 + 3; }));

    // The second of the two rows with this address is edited; the first has to change along with
    // it.
    TFavButton* twin = ButtonNamed("Twin two");
    ASSERT_NE(twin, nullptr);
    Bar()->PrepareContextMenu(twin);
    QAction* edit = PopupItem(QStringLiteral("编辑"));
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->isEnabled());

    QString shownName, shownUrl, okCaption;
    AnswerNextModal<TFormNewFav>([&](TFormNewFav* form) {
        shownName = form->bsSkinEditName->text();
        shownUrl = form->bsSkinEditUrl->text();
        okCaption = form->bsSkinButtonOK->text();
        // The name contains markup and an entity. It must come back from the bar character for
        // character, neither interpreted nor escaped.
        form->bsSkinEditName->setText(QStringLiteral("Renamed <b>&amp;</b>"));
        form->bsSkinEditUrl->setText(Server().Url("/page/moved"));
        form->bsSkinButtonOK->click();
    });
    edit->trigger();
    // The form ran inside the trigger call, so the recorded texts can be compared right away.
    EXPECT_EQ(shownName, "Twin two");
    EXPECT_EQ(shownUrl, Server().Url("/page/twin"));
    EXPECT_EQ(okCaption, QStringLiteral("确定"));

    // Both rows of the address changed; the rebuilt bar shows both under the new name.
    ASSERT_TRUE(WaitFor([&] { return ButtonNames().count(QStringLiteral("Renamed <b>&amp;</b>")) == 2; }));
    EXPECT_FALSE(ButtonNames().contains("Twin one"));
    int moved = 0;
    for (const TFavInfo& fav : StoredFavorites()) {
        EXPECT_NE(fav.fav_url, Server().Url("/page/twin"));
        // Counts the rows at the new address. Two are expected, since "Other" has an address of
        // its own and must keep it.
        moved += fav.fav_url == Server().Url("/page/moved") ? 1 : 0;
    }
    EXPECT_EQ(moved, 2);
    EXPECT_TRUE(ButtonNames().contains("Other"));
}

TEST_F(FavoriteWindowsTest, TheOrganiserOpensOnceAndTheBarIsRebuiltOnlyAfterAChange)
{
    Store("Keep", "/page/keep");
    Store("Drop", "/page/drop");
    Start(std::nullopt, 1);
    ASSERT_TRUE(WaitFor([&] { return ButtonNames().size() == 5 + 2; }));

    // Opened and closed without a change: no rebuild.
    TFavButton* first = Bar()->Buttons().value(0);
    AnswerNextModal<TFormManageFav>([](TFormManageFav* form) { form->reject(); });
    Menu()->NFavoriteManage->trigger();
    QCoreApplication::sendPostedEvents(m_form);
    EXPECT_FALSE(RebuiltSince(first));

    // So does Ctrl+M.
    bool opened = false;
    AnswerNextModal<TFormManageFav>([&](TFormManageFav* form) {
        opened = true;
        form->reject();
    });
    Key(Qt::Key_M, Qt::ControlModifier);
    // The flag is set while the organiser is still open, so the wait also asks for the instance to
    // be gone before the bar is looked at.
    ASSERT_TRUE(WaitFor([&] { return opened && !TFormManageFav::Instance(); }));
    QCoreApplication::sendPostedEvents(m_form);
    EXPECT_FALSE(RebuiltSince(first));

    // The message does what the menu does; a second request while it is open does nothing.
    int organisers = 0;
    QStringList a11y;
    AnswerNextModal<TFormManageFav>([&](TFormManageFav* form) {
        // Two more requests, one by the menu and one by a message, are made while the organiser is
        // open. sendEvent delivers at once and leaves the event with its caller, so it can live on
        // the stack.
        Menu()->NFavoriteManage->trigger();
        MessageEvent again(WM_MANAGE_FAVORITES);
        QCoreApplication::sendEvent(m_form, &again);
        organisers = m_form->findChildren<TFormManageFav*>().size();
        a11y = UnnamedControls(form) + UnfocusableControls(form);
        ASSERT_EQ(form->ListViewFav->topLevelItemCount(), 2);
        // The rows are listed in the order they were stored, so index 1 is "Drop".
        form->ListViewFav->setCurrentItem(form->ListViewFav->topLevelItem(1));
        form->ToolButtonDelete->trigger();
        form->accept();
    });
    // postEvent takes over the event and deletes it after delivery, so it has to come from the
    // heap.
    QCoreApplication::postEvent(m_form, new MessageEvent(WM_MANAGE_FAVORITES));
    ASSERT_TRUE(WaitFor([&] { return organisers > 0; }));
    EXPECT_EQ(organisers, 1);
    EXPECT_EQ(a11y, QStringList());
    ASSERT_TRUE(WaitFor([&] { return ButtonNames().size() == 5 + 1; }));
    EXPECT_EQ(ButtonNames().last(), "Keep");
    EXPECT_EQ(TFormManageFav::Instance(), nullptr);
}

TEST_F(FavoriteWindowsTest, TheBookmarkWindowImportsIntoTheBarAndLeadsToTheOrganiser)
{
    Start(std::nullopt, 1);
    QTemporaryDir files;
    const QString path = files.path() + "/bookmarks.html";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n<DT><H3>Folder</H3>\n<DL><p>\n"
               "<DT><A HREF=\"" + Server().Url("/page/imported").toUtf8() + "\" ADD_DATE=\"1\">Imported 中文</A>\n"
               "</DL><p>\n</DL>\n");
    // Closing writes out what is buffered, so the import reads the complete file.
    file.close();

    Menu()->NExportImport->trigger();
    TFormImportExportFav* window = TFormImportExportFav::Instance();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitFor([&] { return window->isVisible(); }));
    // The window is not modal: the menu command has already returned, and the test presses the
    // window's buttons itself.
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(UnnamedControls(window) + UnfocusableControls(window), QStringList());

    // The file name and the answer to the closing message are both in place before the click,
    // which sets off the two dialogs.
    Answers().ExpectOpenFileName(path);
    Answers().ExpectMessage(QStringLiteral("收藏夹导入成功！"), IDOK);
    window->bsSkinButtonImport->click();
    ASSERT_TRUE(WaitFor([&] { return ButtonNames().contains(QStringLiteral("Imported 中文")); }));
    // After a successful import the window closes by itself.
    EXPECT_TRUE(WaitFor([] { return TFormImportExportFav::Instance() == nullptr; }));

    // Its "整理收藏夹" opens the organiser over the main window.
    Menu()->NExportImport->trigger();
    window = TFormImportExportFav::Instance();
    ASSERT_NE(window, nullptr);
    bool organised = false;
    AnswerNextModal<TFormManageFav>([&](TFormManageFav* form) {
        // Set when the organiser lists exactly one top-level entry after the import.
        organised = form->ListViewFav->topLevelItemCount() == 1;
        form->reject();
    });
    window->LinkLabelManage->click();
    EXPECT_TRUE(WaitFor([&] { return organised; }));
    EXPECT_TRUE(WaitFor([] { return TFormImportExportFav::Instance() == nullptr; }));
}

TEST_F(FavoriteWindowsTest, ClosingTheBrowserDuringAnImportStopsItQuietlyAndKeepsWhatItStored)
{
    Start(std::nullopt, 1);
    QTemporaryDir files;
    const QString path = files.path() + "/big.html";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n");
    // Large enough for the import to be still running when the browser is closed; the check of
    // IsImporting below confirms it.
    constexpr int kLinks = 30000;
    for (int i = 0; i < kLinks; ++i)
        file.write(QStringLiteral("<DT><A HREF=\"http://host%1.example/\">Link %1</A>\n").arg(i).toUtf8());
    file.write("</DL>\n");
    file.close();

    Menu()->NExportImport->trigger();
    // The guarded pointer turns null when the window is destroyed, so it can be tested after Stop.
    QPointer<TFormImportExportFav> window = TFormImportExportFav::Instance();
    ASSERT_NE(window, nullptr);
    Answers().ExpectOpenFileName(path);
    window->bsSkinButtonImport->click();
    ASSERT_TRUE(window->IsImporting());
    Stop();
    EXPECT_TRUE(window.isNull());
    // No message about the import, and whole rows only.
    EXPECT_EQ(Answers().Messages(), QStringList());
    const TFavList stored = StoredFavorites();
    // How far the import got depends on timing, so a count from 0 to 30000 is accepted.
    EXPECT_LE(stored.size(), kLinks);
    for (const TFavInfo& fav : stored)
        ASSERT_EQ(fav.fav_name, QStringLiteral("Link ") + fav.fav_url.mid(11).section('.', 0, 0));
}

} // namespace
