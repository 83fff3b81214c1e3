/*
 * Runs the favorites bar as a live widget and checks that its buttons, the menu entries that
 * mirror them, the store's list and the table rows agree after a rebuild, a deletion, an edit or a
 * drag. Built-ins come first on the bar, yet stored favorites take the lowest tags, so a stored
 * button's tag is its index in the store's list and the built-ins' tags shift with the number
 * stored. Tests usually add rows, rebuild, act on a button or menu action, and look at the
 * recorded signals. Icon files go to a temporary folder shared by the suite.
 */
#include "common/Endpoints.h"
#include "common/Paths.h"
#include "common/Text.h"
#include "favorites/BuiltInFavorites.h"
#include "favorites/Favorites.h"
#include "favorites/ui/FavButton.h"
#include "favorites/ui/FavoritesBar.h"
#include "favorites/ui/FormAddToFav.h"
#include "favorites/ui/FormImportExportFav.h"
#include "favorites/ui/FormManageFav.h"
#include "favorites/ui/FormNewFav.h"
#include "storage/Db.h"
#include "support/TestDb.h"
#include "support/Wait.h"
#include "support/ui/Accessibility.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QJsonObject>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <type_traits>

// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// In the order in which the bar shows them, since tests compare whole lists.
const QStringList kBuiltInNames = { "网址导航", "一键装机", "U盘装系统", "系统下载", "杀毒软件" };

using Calls = std::shared_ptr<QList<QVariantList>>;

// Every emission of the signal, with its arguments.
template <typename... Args>
Calls Record(TFavoritesBar* bar, void (TFavoritesBar::*signal)(Args...))
{
    // Owned by both the connected lambda and the caller. The bar is a fixture member and outlives
    // the test's local variables, so a signal during teardown still finds a valid list.
    auto calls = std::make_shared<QList<QVariantList>>();
    QObject::connect(bar, signal, [calls](Args... args) {
        // Decaying the type turns a const QString& argument into a plain QString, so the list
        // keeps a copy and not a reference that ends with the emission.
        calls->append(QVariantList { QVariant::fromValue(std::decay_t<Args>(args))... });
    });
    return calls;
}

// Gives every test its own database, store, menu and visible bar, while the folder for icon files
// is shared through static members.
class FavoritesBarTest : public ::testing::Test {
protected:
    // The drag suite derives from this fixture, so gtest runs this once for each of the two
    // suites, and teardown has to restore everything it changes.
    static void SetUpTestSuite()
    {
        // Favicon files live in the user data folder; keep them out of the real home.
        s_home = new QTemporaryDir;
        s_oldUserDataDir = UserDataDir;
        // The trailing slash is needed because file names are appended to UserDataDir directly, as
        // in IconFile().
        UserDataDir = s_home->path() + "/";
    }
    static void TearDownTestSuite()
    {
        // The global path is put back before the folder goes, so it does not name a deleted
        // directory. Deleting the QTemporaryDir also removes the files in it.
        UserDataDir = s_oldUserDataDir;
        delete s_home;
        s_home = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_db.Open(m_file.Path()));
        m_store = std::make_unique<TFavorites>(m_db);
        // These make seven actions, separators included, so the first favorite's entry lands at
        // index 7 of the menu.
        m_menu.addAction("添加到收藏夹...");
        m_menu.addAction("整理收藏夹...");
        m_menu.addSeparator();
        m_menu.addAction("导入/导出...");
        m_menu.addSeparator();
        m_menu.addAction("显示收藏夹/收起收藏夹");
        m_menu.addSeparator();
        m_bar = std::make_unique<TFavoritesBar>(*m_store, ParseBuiltInFavorites(BuiltInFavoritesJson()), &m_menu);
        m_bar->resize(1400, 32);
        m_bar->show();
        // Positions and hit tests need a window that is really on screen. The handle is checked
        // first because it is null until the native window exists.
        ASSERT_TRUE(WaitFor([this] { return m_bar->windowHandle() && m_bar->windowHandle()->isExposed(); }, 5000));
    }

    static QString IconFile(const QString& address) { return UserDataDir + FaviconFileName(address); }

    // Rebuilds the bar and then finishes the work Qt has put off, so that tests see only the new
    // buttons and their final geometry.
    void Rebuild()
    {
        m_bar->Rebuild();
        // Carries out pending deleteLater() calls. processEvents() alone does not do that when no
        // event loop is running, as in these tests.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // Takes the name from the first line of the hint, because the caption may be shortened.
    QStringList ButtonNames() const
    {
        QStringList names;
        for (TFavButton* b : m_bar->Buttons())
            names << b->Hint().section('\n', 0, 0);
        return names;
    }
    QStringList ButtonCaptions() const
    {
        QStringList captions;
        for (TFavButton* b : m_bar->Buttons())
            captions << b->text();
        return captions;
    }
    // Tags in the order of the buttons on the bar, which is not ascending once favorites are
    // stored.
    QList<int> ButtonTags() const
    {
        QList<int> tags;
        for (TFavButton* b : m_bar->Buttons())
            tags << b->Tag();
        return tags;
    }
    QStringList EntryTexts() const
    {
        QStringList texts;
        for (QAction* a : m_bar->MenuEntries())
            texts << a->text();
        return texts;
    }
    // Gives the first button with that full name, or null if there is none.
    TFavButton* ButtonNamed(const QString& name) const
    {
        for (TFavButton* b : m_bar->Buttons()) {
            if (b->Hint().section('\n', 0, 0) == name)
                return b;
        }
        return nullptr;
    }
    // The text must match exactly. The result is null otherwise, and the tests use it without
    // checking.
    QAction* PopupAction(const QString& text) const
    {
        for (QAction* a : m_bar->PopupMenu()->actions()) {
            if (a->text() == text)
                return a;
        }
        return nullptr;
    }
    // Reads the table and not the store's list, so it shows what would survive a restart.
    QStringList StoredOrder()
    {
        QStringList names;
        auto r = m_db.Query("SELECT fav_name FROM qb_fav ORDER BY ranking, id");
        for (; r && !r->Eof(); r->Next())
            names << r->Text("fav_name");
        return names;
    }
    // Sorted like StoredOrder(), so the same index means the same row in both lists.
    QList<qint64> Rankings()
    {
        QList<qint64> rankings;
        auto r = m_db.Query("SELECT ranking FROM qb_fav ORDER BY ranking, id");
        for (; r && !r->Eof(); r->Next())
            rankings << r->Int("ranking");
        return rankings;
    }
    void AddStored(const QStringList& names)
    {
        for (const QString& name : names)
            ASSERT_TRUE(m_store->Add(name, "http://127.0.0.1/" + name));
    }

    static QTemporaryDir* s_home;
    static QString s_oldUserDataDir;
    TestDb m_file;
    TDb m_db;
    std::unique_ptr<TFavorites> m_store;
    QMenu m_menu;
    // Declared last so that it is destroyed first: it was given the store and the menu, and both
    // must outlive it.
    std::unique_ptr<TFavoritesBar> m_bar;
};

QTemporaryDir* FavoritesBarTest::s_home = nullptr;
QString FavoritesBarTest::s_oldUserDataDir;

TEST_F(FavoritesBarTest, WithoutStoredFavoritesBarAndMenuShowTheFiveBuiltIns)
{
    Rebuild();
    EXPECT_EQ(ButtonNames(), kBuiltInNames);
    EXPECT_EQ(ButtonTags(), (QList<int> { 0, 1, 2, 3, 4 }));
    // Seven fixed actions and five favorites. Index 6 is the separator in front of the favorites.
    ASSERT_EQ(m_menu.actions().size(), 12);
    EXPECT_EQ(m_menu.actions().at(6)->isSeparator(), true);
    const QList<QAction*> entries = m_bar->MenuEntries();
    ASSERT_EQ(entries.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(m_menu.actions().at(7 + i), entries.at(i));
        // The number in the object name is the tag plus one, so with nothing stored it also
        // matches the position.
        EXPECT_EQ(entries.at(i)->objectName(), QString("NFavMenu%1").arg(i + 1));
        EXPECT_EQ(m_bar->Buttons().at(i)->objectName(), QString("bsSkinSpeedButton%1").arg(i + 1));
        EXPECT_EQ(entries.at(i)->text(), m_bar->Buttons().at(i)->text());
    }

    // A second rebuild replaces, it does not add.
    Rebuild();
    EXPECT_EQ(m_bar->Buttons().size(), 5);
    EXPECT_EQ(m_menu.actions().size(), 12);
}

TEST_F(FavoritesBarTest, BuiltInsComeFirstThenStoredInRankingOrderWithStoredTagsFirst)
{
    AddStored({ "A", "B" });
    // Written straight to the table, behind the store's back, so the expected order also proves
    // that a rebuild reads the rows again.
    ASSERT_TRUE(m_db.Execute("UPDATE qb_fav SET ranking = 1 WHERE fav_name = 'B'"));
    Rebuild();
    EXPECT_EQ(ButtonNames(), kBuiltInNames + QStringList({ "B", "A" }));
    // Two stored favorites take tags 0 and 1, which pushes the five built-ins to 2 to 6.
    EXPECT_EQ(ButtonTags(), QList<int>({ 2, 3, 4, 5, 6, 0, 1 }));
    EXPECT_EQ(EntryTexts(), ButtonCaptions());
    // Position 5 is the first stored favorite. Its tag is 0, so it has the name ending in 1
    // although it is the sixth button.
    EXPECT_EQ(m_bar->Buttons().at(5)->objectName(), "bsSkinSpeedButton1");
    EXPECT_EQ(m_bar->MenuEntries().at(5)->objectName(), "NFavMenu1");
}

// The caption is the longest beginning of the name that fits into 50 pixels, without an ellipsis,
// and the button is that width plus 30.
TEST_F(FavoritesBarTest, LongNameIsShortenedOnButtonAndMenuWhileTheHintShowsItWhole)
{
    const QString name = "这是一个非常非常长的收藏夹名称用于测试";
    ASSERT_TRUE(m_store->Add(name, "http://127.0.0.1/long"));
    Rebuild();
    TFavButton* button = m_bar->Buttons().last();
    // Measured with the bar's own font, so the expected widths hold whatever font the machine
    // uses.
    const QFontMetrics metrics(m_bar->font());
    const QString caption = button->text();
    ASSERT_FALSE(caption.isEmpty());
    EXPECT_TRUE(name.startsWith(caption));
    EXPECT_LT(caption.size(), name.size());
    EXPECT_LE(metrics.horizontalAdvance(caption), 50);
    // One more character would go over the limit, so the name was not cut shorter than necessary.
    EXPECT_GT(metrics.horizontalAdvance(name.left(caption.size() + 1)), 50);
    EXPECT_EQ(button->width(), metrics.horizontalAdvance(caption) + 30);
    EXPECT_EQ(button->Hint(), name + "\nhttp://127.0.0.1/long");
    EXPECT_EQ(m_bar->MenuEntries().last()->text(), caption);
}

// Runs the same check on a built-in and on a stored favorite, for which all six actions are
// enabled.
TEST_F(FavoritesBarTest, ContextMenuOnABuiltInEnablesOnlyCopyAndTheTwoOpens)
{
    AddStored({ "A" });
    Rebuild();
    const QStringList all = { "剪切", "复制", "删除", "编辑", "在新标签页打开", "在新窗口打开" };
    const struct {
        const char* favorite;
        QStringList enabled;
        QString address;
    } cases[] = {
        { "网址导航", { "复制", "在新标签页打开", "在新窗口打开" }, HomePageUrl() },
        { "A", all, "http://127.0.0.1/A" },
    };
    for (const auto& c : cases) {
        TFavButton* button = ButtonNamed(c.favorite);
        ASSERT_NE(button, nullptr) << c.favorite;
        // Sets the menu up for this button without opening it, so its actions can be triggered
        // here without blocking on a popup.
        m_bar->PrepareContextMenu(button);
        for (const QString& text : all)
            EXPECT_EQ(PopupAction(text)->isEnabled(), c.enabled.contains(text)) << c.favorite << " " << text.toStdString();
        // The copied address proves that the actions refer to the button just prepared and not to
        // the one from the round before.
        PopupAction("复制")->trigger();
        EXPECT_EQ(QApplication::clipboard()->text(), c.address) << c.favorite;
    }
}

// Deletion goes by address in the table but by button on the bar, so the two differ afterwards:
// the table keeps only Y, while the bar and the store's list still hold Y and X2.
TEST_F(FavoritesBarTest, DeletingAnAddressStoredTwiceRemovesBothRowsButOnlyOneButton)
{
    AddStored({ "X" });
    AddStored({ "Y" });
    ASSERT_TRUE(m_store->Add("X2", "http://127.0.0.1/X"));
    Rebuild();
    Calls opened = Record(m_bar.get(), &TFavoritesBar::OpenRequested);

    m_bar->PrepareContextMenu(ButtonNamed("X"));
    PopupAction("删除")->trigger();
    // Only the deferred deletions are run. Calling Rebuild() would read the table again and hide
    // that X2 is still on the bar.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(StoredOrder(), QStringList { "Y" });
    EXPECT_EQ(ButtonNames(), kBuiltInNames + QStringList({ "Y", "X2" }));
    EXPECT_EQ(EntryTexts(), ButtonCaptions());
    // Everything behind the deleted one moved up, the built-ins too.
    EXPECT_EQ(ButtonTags(), QList<int>({ 2, 3, 4, 5, 6, 0, 1 }));
    // X was index 0, so Y moves from 1 to 0 and X2 from 2 to 1, in step with their new tags.
    ASSERT_EQ(m_store->List().size(), 2);
    EXPECT_EQ(m_store->List().at(0).fav_name, "Y");

    // Clicks a first and a last built-in and a stored favorite to show that the shifted tags still
    // lead to the right addresses.
    for (const QString& name : { QString("网址导航"), QString("杀毒软件"), QString("X2") }) {
        ButtonNamed(name)->click();
        ASSERT_EQ(opened->size(), 1) << name.toStdString();
        // Taking the entry out leaves the list empty for the next round's size check. The hint's
        // text after its first line is the address.
        EXPECT_EQ(opened->takeFirst().at(0).toString(), ButtonNamed(name)->Hint().section('\n', 1)) << name.toStdString();
    }
}

TEST_F(FavoritesBarTest, EditOfferedForStoredFavoriteAndApplyEditPatchesButtonAndMenu)
{
    AddStored({ "A" });
    Rebuild();
    Calls edit = Record(m_bar.get(), &TFavoritesBar::EditRequested);
    m_bar->PrepareContextMenu(ButtonNamed("A"));
    PopupAction("编辑")->trigger();
    ASSERT_EQ(edit->size(), 1);
    EXPECT_EQ(edit->at(0).at(0).toString(), "A");
    EXPECT_EQ(edit->at(0).at(1).toString(), "http://127.0.0.1/A");
    // The third argument is the tag. It ties the later ApplyEdit() to this favorite and also
    // serves as its index in the store's list.
    const int tag = edit->at(0).at(2).toInt();

    // Changes the existing button, its menu entry and the list entry in place; no rebuild happens
    // in this test.
    m_bar->ApplyEdit(tag, "New", "http://127.0.0.1/renamed");
    TFavButton* button = m_bar->Buttons().last();
    EXPECT_EQ(button->text(), "New");
    EXPECT_EQ(button->width(), QFontMetrics(m_bar->font()).horizontalAdvance("New") + 30);
    EXPECT_EQ(button->Hint(), "New\nhttp://127.0.0.1/renamed");
    EXPECT_EQ(m_bar->MenuEntries().last()->text(), "New");
    EXPECT_EQ(m_store->List().at(tag).fav_url, "http://127.0.0.1/renamed");
}

// Mouse gestures on a favorite button, with the stored favorites A, B, C.
struct Gesture {
    // Shown when a case fails and turned into the test name, so it must stay distinct even after
    // its punctuation is replaced.
    const char* label;
    const char* dragged;
    // Where the button is let go: near its own press point, or over the left or right half of the
    // button "A".
    enum Where { OnItself, FirstLeftHalf, FirstRightHalf } where;
    QPoint offset; // from the press point, for OnItself
    // Whether the gesture still counts as a click and asks for the address to be opened.
    bool opens;
    QStringList order;
    // True if the drop writes rankings 1, 2, 3 to the table; otherwise the rows keep 65535.
    bool ranked;
};

void PrintTo(const Gesture& gesture, std::ostream* out)
{
    *out << gesture.label;
}

class FavoritesBarDragTest : public FavoritesBarTest, public ::testing::WithParamInterface<Gesture> {};

// Passes on both button values because Qt separates them: button is the one that caused the event,
// buttons are those still held. A move has no causing button, and a release of the only button
// leaves none held.
void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& local, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, local, widget->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

TEST_P(FavoritesBarDragTest, ReordersOnlyOnARealDropAndSwallowsOnlyTheDropsClick)
{
    const Gesture& g = GetParam();
    AddStored({ "A", "B", "C" });
    Rebuild();
    Calls opened = Record(m_bar.get(), &TFavoritesBar::OpenRequested);
    TFavButton* dragged = ButtonNamed(g.dragged);
    TFavButton* first = ButtonNamed("A");
    const QPoint down(5, 5);
    QPoint release = down + g.offset;
    if (g.where != Gesture::OnItself) {
        const int x = g.where == Gesture::FirstLeftHalf ? 2 : first->width() - 2;
        // Qt keeps sending mouse events to the widget that was pressed, in that widget's
        // coordinates. A point over "A" therefore has to be expressed relative to the dragged
        // button and lies outside it.
        release = dragged->mapFromGlobal(first->mapToGlobal(QPoint(x, first->height() / 2)));
    }
    SendMouse(dragged, QEvent::MouseButtonPress, down, Qt::LeftButton, Qt::LeftButton);
    // One jump to the release point is enough, since the distance is measured from the press and
    // not summed over small steps.
    SendMouse(dragged, QEvent::MouseMove, release, Qt::NoButton, Qt::LeftButton);
    SendMouse(dragged, QEvent::MouseButtonRelease, release, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();

    EXPECT_EQ(opened->size(), g.opens ? 1 : 0);
    EXPECT_EQ(ButtonNames(), kBuiltInNames + g.order);
    EXPECT_EQ(EntryTexts(), ButtonCaptions());
    // The same in all cases: tags follow the position, so after a reorder the stored favorites are
    // numbered 0 to 2 anew.
    EXPECT_EQ(ButtonTags(), (QList<int> { 3, 4, 5, 6, 7, 0, 1, 2 }));
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(m_store->List().at(k).fav_name, g.order.at(k));
        EXPECT_EQ(m_bar->MenuEntries().at(5 + k)->data().toInt(), k);
    }
    EXPECT_EQ(StoredOrder(), g.order);
    // Without a real reorder nothing may be written, or the rows would gain rankings from a mere
    // click.
    EXPECT_EQ(Rankings(), g.ranked ? (QList<qint64> { 1, 2, 3 }) : (QList<qint64> { 65535, 65535, 65535 }));

    // The next click is a click again.
    opened->clear();
    // Entry 5 is the first stored favorite, after five built-ins. If the drop left its suppression
    // of the click behind, this trigger would be lost.
    m_bar->MenuEntries().at(5)->trigger();
    ASSERT_EQ(opened->size(), 1);
    EXPECT_EQ(opened->at(0).at(0).toString(), "http://127.0.0.1/" + g.order.at(0));
}

// The threshold is five pixels along one axis: (4, 4) is still a click although its diagonal is
// longer than 5, while (5, 0) is a drag. Dropping C on the left half of A puts it before A, on the
// right half after it. The built-in neither moves nor opens, as it is released away from itself.
INSTANTIATE_TEST_SUITE_P(Gestures, FavoritesBarDragTest,
    ::testing::Values(Gesture { "move under five pixels", "C", Gesture::OnItself, QPoint(4, 4), true, { "A", "B", "C" }, false },
        Gesture { "drop onto itself", "C", Gesture::OnItself, QPoint(5, 0), false, { "A", "B", "C" }, false },
        Gesture { "last onto left half of first", "C", Gesture::FirstLeftHalf, {}, false, { "C", "A", "B" }, true },
        Gesture { "last onto right half of first", "C", Gesture::FirstRightHalf, {}, false, { "A", "C", "B" }, true },
        Gesture { "built-in is not dragged", "网址导航", Gesture::FirstLeftHalf, {}, false, { "A", "B", "C" }, false }),
    [](const ::testing::TestParamInfo<Gesture>& info) {
        // Spaces and hyphens are not allowed in gtest names, so "built-in is not dragged" becomes
        // "built_in_is_not_dragged".
        std::string name = info.param.label;
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST_F(FavoritesBarTest, ClickLoadsInABlankIdleTabAndOpensANewTabOverALoadedPage)
{
    Rebuild();
    Calls opened = Record(m_bar.get(), &TFavoritesBar::OpenRequested);
    TActiveTabState tab { true, 0, "about:blank", false };
    // Holds tab by reference, so the address changed below is what the bar sees at the second
    // click.
    m_bar->SetActiveTabProbe([&tab] { return tab; });
    m_bar->Buttons().at(0)->click();
    tab.address = "http://127.0.0.1/page";
    m_bar->MenuEntries().at(0)->trigger();
    ASSERT_EQ(opened->size(), 2);
    // The second argument tells whether to open a new tab: false over the blank page, true once a
    // page is loaded.
    EXPECT_EQ(opened->at(0), (QVariantList { HomePageUrl(), false }));
    EXPECT_EQ(opened->at(1), (QVariantList { HomePageUrl(), true }));
}

// Covers three states of the icon file: a real image, a file that is no image, and no file.
TEST_F(FavoritesBarTest, IconsComeFromTheFaviconFileOrTheDefaultsAndOnlyMissingFilesAreFetched)
{
    const QString withIcon = "http://127.0.0.1/icon", broken = "http://127.0.0.1/broken", missing = "http://127.0.0.1/missing";
    // Twice as wide as high, to show that scaling keeps the proportions: 32 x 16 reduced to a
    // width of 18 gives 18 x 9.
    QImage red(32, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(IconFile(withIcon), "PNG"));
    QFile text(IconFile(broken));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("<html>not an icon</html>");
    text.close();
    ASSERT_TRUE(m_store->Add("icon", withIcon));
    ASSERT_TRUE(m_store->Add("broken", broken));
    ASSERT_TRUE(m_store->Add("missing", missing));
    // Connected before the rebuild, because that is when the missing icons are asked for.
    Calls fetch = Record(m_bar.get(), &TFavoritesBar::IconFetchRequested);
    m_bar->RebuildStored();

    const TFavList& list = m_store->List();
    ASSERT_EQ(list.size(), 3);
    // The loaded icon is image 2, while the unreadable and the missing one both fall back to image
    // 1.
    EXPECT_EQ(list.at(0).image_index, 2);
    EXPECT_EQ(m_bar->Images().at(2).size(), QSize(18, 9));
    EXPECT_EQ(list.at(1).image_index, 1);
    EXPECT_EQ(list.at(2).image_index, 1);
    // The unreadable file is not fetched again: what counts is whether the file exists, not
    // whether it holds an image.
    ASSERT_EQ(fetch->size(), 1);
    EXPECT_EQ(fetch->at(0), (QVariantList { missing, IconFile(missing) }));

    // The folder is shared by the whole suite, so files left here would still be present for later
    // tests.
    QFile::remove(IconFile(withIcon));
    QFile::remove(IconFile(broken));
}

TEST_F(FavoritesBarTest, IconsArrivingCloseTogetherCauseOneRefreshAfterTheLast)
{
    Calls refresh = Record(m_bar.get(), &TFavoritesBar::RefreshRequested);
    // Found by its object name, which has to stay as it is for this test to work.
    auto* timer = m_bar->findChild<QTimer*>("TimerRefreshFav");
    ASSERT_NE(timer, nullptr);
    m_bar->IconArrived();
    ASSERT_TRUE(timer->isActive());
    // A second arrival while the first one waits starts the three seconds again.
    ASSERT_TRUE(WaitFor([&] { return timer->remainingTime() < 2500; }, 5000));
    m_bar->IconArrived();
    // More than 2800 ms left, after the wait had seen it drop below 2500, is possible only if the
    // second arrival restarted the timer.
    EXPECT_GT(timer->remainingTime(), 2800);
    EXPECT_TRUE(refresh->isEmpty());
    ASSERT_TRUE(WaitFor([&refresh] { return !refresh->isEmpty(); }, 5000));
    EXPECT_FALSE(timer->isActive()); // nothing more is pending
    // Two arrivals, one refresh. The 5000 ms allowed above leave room for the full three seconds
    // after the second one.
    EXPECT_EQ(refresh->size(), 1);
}

TEST_F(FavoritesBarTest, EveryControlOfTheFavoritesWindowsIsNamedAndReachable)
{
    // Stands in for the owner the import/export window is given, and is declared first so that it
    // outlives that window.
    QObject mainWindow;
    // Functions instead of finished windows, so that each window is created, checked and destroyed
    // before the next one exists.
    const std::pair<const char*, std::function<QWidget*()>> windows[] = {
        { "add", [this]() -> QWidget* { return new TFormAddToFav(*m_store, "t", "http://127.0.0.1:1/"); } },
        { "new", [this]() -> QWidget* { return new TFormNewFav(*m_store); } },
        { "manage", [this]() -> QWidget* { return new TFormManageFav(*m_store); } },
        { "import", [&]() -> QWidget* { return new TFormImportExportFav(*m_store, &mainWindow); } },
    };
    for (const auto& w : windows) {
        std::unique_ptr<QWidget> window(w.second());
        window->show();
        // Both helpers return lists of offending controls. Joined and compared with an empty
        // string, a failure prints them by name.
        EXPECT_EQ(UnnamedControls(window.get()).join('\n').toStdString(), "") << w.first;
        EXPECT_EQ(UnfocusableControls(window.get()).join('\n').toStdString(), "") << w.first;
    }
    Rebuild();
    ASSERT_FALSE(m_bar->Buttons().isEmpty());
    // Narrow, the bar shows its scroll arrows too.
    for (int width : { 1400, 200 }) {
        m_bar->resize(width, 32);
        // Lets the new width take effect first, so that the arrows of the narrow bar are there to
        // be checked.
        QApplication::processEvents();
        EXPECT_EQ(UnnamedControls(m_bar.get()).join('\n').toStdString(), "") << width;
        EXPECT_EQ(UnfocusableControls(m_bar.get()).join('\n').toStdString(), "") << width;
    }
}

TEST_F(FavoritesBarTest, ToggleVisibleHidesAndShowsThePanel)
{
    // The bar was shown in SetUp(), so the first toggle has to hide it.
    m_bar->ToggleVisible();
    EXPECT_TRUE(m_bar->isHidden());
    m_bar->ToggleVisible();
    EXPECT_FALSE(m_bar->isHidden());
}

} // namespace
