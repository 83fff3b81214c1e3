/*
 * Drives the add, edit and organiser dialogs of the favorites through their real widgets, then
 * compares what they show with the rows left in the qb_fav table. Tests fill the table through the
 * store, build a form on that store and click, trigger or type as a user would. A message box or
 * modal dialog holds up the call that opens it, so its answer is queued before that call. Failed
 * writes are provoked by closing the database under a form that is already open.
 */
#include "favorites/Favorites.h"
#include "favorites/ui/FormAddToFav.h"
#include "favorites/ui/FormImportExportFav.h"
#include "favorites/ui/FormManageFav.h"
#include "favorites/ui/FormNewFav.h"
#include "storage/Db.h"
#include "support/TestDb.h"
#include "support/Wait.h"

#include "support/ui/ModalAnswer.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

// QtGui's own entry for a key that may be a shortcut, as a key from the window system
// takes it (the test library does the same).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
    const QString& text = QString(), bool autorep = false, ushort count = 1);

// Has to stand outside the unnamed namespace: gtest finds it by argument-dependent lookup, which
// for QString searches the global namespace.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// The members build on each other in declaration order: file, connection, store. Destruction runs
// the other way, so the store goes before the connection it was built on.
class FavDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs on a database that
        // did not open.
        ASSERT_TRUE(m_db.Open(m_file.Path()));
        // Tests compare the whole table, so a row present from the start would upset the expected
        // lists.
        ASSERT_TRUE(m_db.Execute(QStringLiteral("DELETE FROM qb_fav")));
    }

    // Inserts through the store, without a dialog, and returns the new row's id. A failure is only
    // recorded, because gtest's ASSERT macros cannot be used in a function that returns a value.
    QString Add(const QString& name, const QString& url, int ranking = TFavorites::kNewRanking)
    {
        QString id;
        EXPECT_TRUE(m_favorites.Add(name, url, ranking, &id));
        return id;
    }

    // "name|address|ranking" per stored row, in the store's order.
    QStringList Stored()
    {
        QStringList rows;
        // New rows share one ranking, shown as 65535 in the expected lists, so the id breaks the
        // tie and keeps them in the order they were added.
        auto result = m_db.Query(QStringLiteral("SELECT fav_name, fav_url, ranking FROM qb_fav ORDER BY ranking, id"));
        // A result that tests false skips the loop, so a query without a result reads like an
        // empty table.
        for (; result && !result->Eof(); result->Next())
            rows << result->Text("fav_name") + "|" + result->Text("fav_url") + "|" + result->Text("ranking");
        return rows;
    }

    // Reads the names from the widget, not from the store, so that a test can check the screen and
    // the table separately.
    static QStringList Names(QTreeWidget* list)
    {
        QStringList names;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            names << list->topLevelItem(i)->text(TFormManageFav::ColumnName);
        return names;
    }

    // Delivers a key in two stages, first as a possible shortcut and then as an ordinary press and
    // release. Sending only the key press would bypass the shortcuts of actions.
    static void Type(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Qt matches window shortcuts against the active window, so without this a shortcut of the
        // form might not fire.
        QApplication::setActiveWindow(widget->window());
        // True means a shortcut has used the key. A real key press would then not reach the widget
        // either, so sending it would make the key act twice.
        if (qt_sendShortcutOverrideEvent(widget, 0, key, modifiers))
            return;
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(widget, &release);
    }

    TestDb m_file;
    TDb m_db;
    // Built on m_db, so it must stay declared after it. A test that closes m_db thereby makes this
    // store's writes fail.
    TFavorites m_favorites { m_db };
};

// One form goes through both outcomes: a title of three spaces is refused and leaves the form
// open, then a padded title is accepted with the Enter key.
TEST_F(FavDialogsTest, AddToFavTrimsRefusesBlankAndStoresUnranked)
{
    TFormAddToFav form(m_favorites, QStringLiteral("   "), QStringLiteral("https://www.example.com/a?b=1"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("添加到收藏夹"));
    EXPECT_EQ(form.size(), QSize(337, 151));
    EXPECT_EQ(form.bsSkinEditPlace->text(), QStringLiteral("本地收藏夹"));
    EXPECT_TRUE(form.bsSkinEditPlace->isReadOnly());
    int changed = 0;
    // Counts across both attempts. The total of 1 at the end therefore also proves that the
    // refused attempt emitted nothing.
    QObject::connect(&form, &TFormAddToFav::FavoritesChanged, [&] { ++changed; });
    form.show();

    QString shown;
    // Queued first because click() returns only after the box is closed; the text of the box ends
    // up in shown.
    AnswerMessageBox(QStringLiteral("确定"), &shown);
    form.bsSkinButtonAdd->click();
    EXPECT_EQ(shown, QStringLiteral("请输入网页标题！"));
    // The trimmed text is written back to the edit even on refusal, so the three spaces are gone.
    EXPECT_EQ(form.bsSkinEditName->text(), QString());
    EXPECT_EQ(form.focusWidget(), form.bsSkinEditName);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(Stored().isEmpty());

    // The quotes check that the title reaches the table unchanged; pasted raw into an SQL string
    // literal they would end it early.
    form.bsSkinEditName->setText(QStringLiteral("  例子 'quoted'  "));
    Type(form.bsSkinEditName, Qt::Key_Return); // Enter is the default button "添加"
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(Stored(), QStringList { "例子 'quoted'|https://www.example.com/a?b=1|65535" });

    // The same address again is a second favorite.
    TFormAddToFav again(m_favorites, QStringLiteral("again"), QStringLiteral("https://www.example.com/a?b=1"));
    again.show();
    again.bsSkinButtonAdd->click();
    EXPECT_EQ(Stored().size(), 2);
}

TEST_F(FavDialogsTest, AddToFavReportsAFailedWriteAndStaysOpen)
{
    TFormAddToFav form(m_favorites, QStringLiteral("标题"), QStringLiteral("https://x.example.com/"));
    form.show();
    // Title and address are both filled in, so the form's own checks pass and the failure comes
    // from the write itself.
    m_db.Close();
    QString shown;
    AnswerMessageBox(QStringLiteral("确定"), &shown);
    form.bsSkinButtonAdd->click();
    EXPECT_EQ(shown, QStringLiteral("添加收藏失败！"));
    EXPECT_TRUE(form.isVisible());
}

// One run of the new/edit form: how it is opened, what is typed, and the message expected. Title
// and address are given untrimmed, as UTF-8.
struct NewFavCase {
    // Becomes part of the gtest name, so it may hold only letters and digits and must differ from
    // case to case.
    const char* name;
    const char* mode; // "add", "id" or "url"
    const char* title;
    const char* address;
    const char* message; // "" when it closes with success
};

class NewFavForm : public FavDialogsTest, public ::testing::WithParamInterface<NewFavCase> {};

TEST_P(NewFavForm, ChecksTheEditsThenStoresByMode)
{
    // Two rows with the same address are what tells the edit modes apart: editing by id may change
    // one of them, editing by address has to change both.
    const NewFavCase& c = GetParam();
    const QString first = Add("old", "http://same.example.com/");
    Add("old twin", "http://same.example.com/");
    TFormNewFav form(m_favorites);
    const QString mode = QString::fromLatin1(c.mode);
    if (mode == "id")
        form.EditById(first, "old", "http://same.example.com/");
    else if (mode == "url")
        form.EditByUrl("old", "http://same.example.com/");
    // The caption follows the mode, so this must be read after the EditById or EditByUrl call.
    EXPECT_EQ(form.bsSkinButtonOK->text(), mode == "add" ? QStringLiteral("添加") : QStringLiteral("确定"));
    form.bsSkinEditName->setText(QString::fromUtf8(c.title));
    form.bsSkinEditUrl->setText(QString::fromUtf8(c.address));
    form.show();

    QString shown;
    const QString message = QString::fromUtf8(c.message);
    // A box is expected only in the refusing cases. An empty message means that the click should
    // close the form.
    if (!message.isEmpty())
        AnswerMessageBox(QStringLiteral("确定"), &shown);
    form.bsSkinButtonOK->click();
    // The trimmed text is written back to both edits whether or not the form accepts them, so this
    // holds for every case.
    EXPECT_EQ(form.bsSkinEditName->text(), QString::fromUtf8(c.title).trimmed());
    EXPECT_EQ(form.bsSkinEditUrl->text(), QString::fromUtf8(c.address).trimmed());
    if (!message.isEmpty()) {
        EXPECT_EQ(shown, message);
        EXPECT_TRUE(form.isVisible());
        // Focus goes to the field the message is about, so the user can correct it at once.
        EXPECT_EQ(form.focusWidget(), message == QStringLiteral("请输入网页标题！") ? form.bsSkinEditName : form.bsSkinEditUrl);
        // A refused edit must leave both rows as they were, whichever mode the form was in.
        EXPECT_EQ(Stored(), QStringList({ "old|http://same.example.com/|65535", "old twin|http://same.example.com/|65535" }));
        return;
    }
    EXPECT_EQ(form.result(), QDialog::Accepted);
    if (mode == "add") {
        EXPECT_EQ(Stored().last(), "新的|https://new.example.com/|65535");
        // With ids counting up from first, the twin has first + 1, so a row that is really new
        // lies beyond that. If first is 1, the twin is 2 and the new id must be at least 3.
        EXPECT_GT(form.Id().toLongLong(), first.toLongLong() + 1);
    } else if (mode == "id") {
        // Only that row.
        EXPECT_EQ(Stored(), QStringList({ "新的|https://new.example.com/|65535", "old twin|http://same.example.com/|65535" }));
    } else {
        // Every row with the old address.
        EXPECT_EQ(Stored(), QStringList({ "新的|https://new.example.com/|65535", "新的|https://new.example.com/|65535" }));
    }
}

// The Add case has padded values to show the trimming on success. NameCheckedFirst leaves both
// fields blank, which fixes the order of the checks: the title's message wins and the address is
// not reported.
INSTANTIATE_TEST_SUITE_P(Cases, NewFavForm,
    ::testing::Values(NewFavCase { "Add", "add", " 新的 ", " https://new.example.com/ ", "" },
        NewFavCase { "EditById", "id", "新的", "https://new.example.com/", "" },
        NewFavCase { "EditByUrl", "url", "新的", "https://new.example.com/", "" },
        NewFavCase { "BlankName", "add", "  ", "https://new.example.com/", "请输入网页标题！" },
        NewFavCase { "BlankAddress", "id", "新的", "   ", "请输入网页地址！" },
        NewFavCase { "NameCheckedFirst", "url", "", "", "请输入网页标题！" }),
    [](const ::testing::TestParamInfo<NewFavCase>& info) { return std::string(info.param.name); });

// Adding and editing have different failure messages, so both paths are run against a closed
// database.
TEST_F(FavDialogsTest, NewFavReportsFailedWrites)
{
    for (const char* mode : { "add", "id" }) {
        SCOPED_TRACE(mode);
        TFormNewFav form(m_favorites);
        // No row with id 1 is needed, because the database is closed before the form tries to
        // write.
        if (QByteArray(mode) == "id")
            form.EditById("1", "a", "http://a.example.com/");
        form.bsSkinEditName->setText("a");
        form.bsSkinEditUrl->setText("http://a.example.com/");
        form.show();
        m_db.Close();
        QString shown;
        AnswerMessageBox(QStringLiteral("确定"), &shown);
        form.bsSkinButtonOK->click();
        EXPECT_EQ(shown, QByteArray(mode) == "id" ? QStringLiteral("修改收藏失败！") : QStringLiteral("添加收藏失败！"));
        EXPECT_TRUE(form.isVisible());
        // The next mode needs an open database to start from; a fatal check ends the test if
        // reopening fails.
        ASSERT_TRUE(m_db.Open(m_file.Path()));
    }
}

// Starts with mixed rankings, 1, 2 and two unranked rows, to show that a single move numbers the
// whole list anew and not just the rows that changed places.
TEST_F(FavDialogsTest, OrganiserMovesRewriteEveryRanking)
{
    Add("a", "http://a.example.com/", 1);
    Add("b", "http://b.example.com/", 2);
    Add("c", "http://c.example.com/");
    Add("<b>html</b>", "http://d.example.com/");
    // The rows have to be loaded into the store before the organiser is built on it.
    ASSERT_TRUE(m_favorites.Load());
    TFormManageFav form(m_favorites);
    EXPECT_EQ(TFormManageFav::Instance(), &form);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("整理收藏夹"));
    int changed = 0;
    QObject::connect(&form, &TFormManageFav::FavoritesChanged, [&] { ++changed; });
    form.show();
    QTreeWidget* list = form.ListViewFav;
    // The name with tags in it must appear as typed, not as formatted text.
    EXPECT_EQ(Names(list), QStringList({ "a", "b", "c", "<b>html</b>" }));
    EXPECT_TRUE(list->isColumnHidden(TFormManageFav::ColumnId));

    // Nothing moves past either end, and nothing counts as a change.
    list->setCurrentItem(list->topLevelItem(0));
    form.ToolButtonUp->trigger();
    list->setCurrentItem(list->topLevelItem(3));
    form.ToolButtonDown->trigger();
    EXPECT_FALSE(form.Changed());

    // The last row is still current and stays current as it moves, so three steps take it from
    // index 3 to 2, 1 and 0.
    form.ToolButtonUp->trigger();
    form.ToolButtonUp->trigger();
    form.ToolButtonUp->trigger();
    EXPECT_EQ(Names(list), QStringList({ "<b>html</b>", "a", "b", "c" }));
    EXPECT_EQ(list->currentItem()->text(TFormManageFav::ColumnName), "<b>html</b>");
    // The rankings 1, 2, 65535, 65535 have become 1 to 4 in the order on screen, written while the
    // form is still open.
    EXPECT_EQ(Stored(), QStringList({ "<b>html</b>|http://d.example.com/|1", "a|http://a.example.com/|2",
                            "b|http://b.example.com/|3", "c|http://c.example.com/|4" }));
    // The keyboard does the same: Ctrl+Down.
    Type(list, Qt::Key_Down, Qt::ControlModifier);
    // The row that was moved to the top is still current, so one step down swaps it with "a".
    EXPECT_EQ(Names(list), QStringList({ "a", "<b>html</b>", "b", "c" }));
    EXPECT_TRUE(form.Changed());
    EXPECT_EQ(changed, 0) << "the bar is rebuilt only when the organiser closes";
    form.close();
    // Four successful moves lead to one signal, sent on closing.
    EXPECT_EQ(changed, 1);
}

TEST_F(FavDialogsTest, OrganiserAddsEditsAndDeletes)
{
    // Kept to check at the end that an edit leaves the row's id as it was.
    const QString a = Add("a", "http://a.example.com/");
    Add("twin", "http://a.example.com/");
    Add("z", "http://z.example.com/");
    ASSERT_TRUE(m_favorites.Load());
    TFormManageFav form(m_favorites);
    form.show();
    QTreeWidget* list = form.ListViewFav;

    // "新建": a row at the end, selected.
    AnswerNextModal<TFormNewFav>([](TFormNewFav* add) {
        add->bsSkinEditName->setText("新收藏");
        add->bsSkinEditUrl->setText("https://new.example.com/");
        add->bsSkinButtonOK->click();
    });
    // Returns only after the queued answer has filled in and closed the inner form, so the new row
    // can be checked right away.
    form.ToolButtonNew->trigger();
    ASSERT_EQ(list->topLevelItemCount(), 4);
    EXPECT_EQ(list->currentItem(), list->topLevelItem(3));
    EXPECT_EQ(list->topLevelItem(3)->text(TFormManageFav::ColumnUrl), "https://new.example.com/");
    // The hidden id column has to be filled for a new row too, since the name and address need not
    // be unique.
    EXPECT_FALSE(list->topLevelItem(3)->text(TFormManageFav::ColumnId).isEmpty());

    // A double-click edits that row only, not its twin with the same address.
    QTreeWidgetItem* first = list->topLevelItem(0);
    // visualItemRect() gives viewport coordinates, which is why the mouse events below go to the
    // viewport and not to the list.
    const QPoint at = list->visualItemRect(first).center();
    QString oldName;
    AnswerNextModal<TFormNewFav>([&oldName](TFormNewFav* edit) {
        oldName = edit->bsSkinEditName->text();
        edit->bsSkinEditName->setText("a edited");
        edit->bsSkinButtonOK->click();
    });
    // Follows the order of a real double-click. The release reports no button as held, because the
    // left one has just gone up.
    for (QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick }) {
        QMouseEvent event(type, at, Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
            Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &event);
    }
    // Waiting covers both an edit form opened inside the double-click event and one opened later
    // from the event loop.
    ASSERT_TRUE(WaitFor([&] { return first->text(TFormManageFav::ColumnName) == "a edited"; }, 10000));
    EXPECT_EQ(oldName, "a");
    EXPECT_EQ(Stored().first(), "a edited|http://a.example.com/|65535");
    EXPECT_EQ(Stored().at(1), "twin|http://a.example.com/|65535");

    // "删除" without asking; the row now at that place is selected, or the new last one.
    list->setCurrentItem(list->topLevelItem(1));
    // Deleting index 1 lets "z" move up into its place and become current. The later delete of the
    // last row, index 2, has no successor, so index 1 is selected.
    form.ToolButtonDelete->trigger();
    EXPECT_EQ(Names(list), QStringList({ "a edited", "z", "新收藏" }));
    EXPECT_EQ(list->currentItem(), list->topLevelItem(1));
    list->setCurrentItem(list->topLevelItem(2));
    Type(list, Qt::Key_Delete);
    EXPECT_EQ(Names(list), QStringList({ "a edited", "z" }));
    EXPECT_EQ(list->currentItem(), list->topLevelItem(1));
    EXPECT_EQ(Stored().size(), 2);
    EXPECT_EQ(a, list->topLevelItem(0)->text(TFormManageFav::ColumnId));
}

// A failed delete keeps the row on screen, while a failed save keeps the move on screen. The two
// cases differ, so the list is checked after each.
TEST_F(FavDialogsTest, OrganiserFailuresAreShown)
{
    Add("a", "http://a.example.com/");
    Add("b", "http://b.example.com/");
    ASSERT_TRUE(m_favorites.Load());
    TFormManageFav form(m_favorites);
    int changed = 0;
    QObject::connect(&form, &TFormManageFav::FavoritesChanged, [&] { ++changed; });
    form.show();
    m_db.Close();
    QString shown;
    AnswerMessageBox(QStringLiteral("确定"), &shown);
    form.ToolButtonDelete->trigger();
    EXPECT_EQ(shown, QStringLiteral("删除失败！"));
    EXPECT_EQ(Names(form.ListViewFav), QStringList({ "a", "b" }));
    // Emptied so that the text of the first box cannot be taken for that of the second.
    shown.clear();
    AnswerMessageBox(QStringLiteral("确定"), &shown);
    // No row was selected by the test. That "a" moves below "b" shows that the first row is
    // current when the organiser opens.
    form.ToolButtonDown->trigger();
    EXPECT_EQ(shown, QStringLiteral("信息保存失败！"));
    EXPECT_EQ(Names(form.ListViewFav), QStringList({ "b", "a" })) << "the row stays moved";
    form.close();
    // The move counts as a change although it could not be saved, so closing still emits the
    // signal once.
    EXPECT_EQ(changed, 1);
}

TEST_F(FavDialogsTest, OrganiserOpenedAndClosedChangesNothing)
{
    Add("a", "http://a.example.com/");
    ASSERT_TRUE(m_favorites.Load());
    int changed = 0;
    {
        TFormManageFav form(m_favorites);
        QObject::connect(&form, &TFormManageFav::FavoritesChanged, [&] { ++changed; });
        form.show();
        // No answer is queued here: the window is not modal, so trigger() returns with it still
        // open.
        form.ToolButtonImportExport->trigger();
        TFormImportExportFav* window = TFormImportExportFav::Instance();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->parentWidget(), &form) << "usable while the modal organiser is open";
        EXPECT_TRUE(window->isVisible());
        // Leaves by another way than close(), and must stay silent too when nothing was changed.
        form.reject();
    }
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(TFormManageFav::Instance(), nullptr);
    // The import/export window is a child of the organiser, so it is destroyed with it, and
    // Instance() must not keep pointing at it.
    EXPECT_EQ(TFormImportExportFav::Instance(), nullptr);
}

} // namespace
