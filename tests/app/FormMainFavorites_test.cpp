// The favorites bar and the "收藏" menu in the running window.
#include "app/ui/MainMenu.h"
#include "favorites/BuiltInFavorites.h"
#include "favorites/Favorites.h"
#include "favorites/ui/FavButton.h"
#include "favorites/ui/FavoritesBar.h"
#include "storage/Config.h"
#include "storage/Db.h"
#include "support/ui/MainWindowFixture.h"

#include <QAction>
#include <QJsonObject>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

namespace {

// One favorite to seed. The path is relative to the test server; Store turns it into a full
// address before saving it.
struct Stored {
    QString name;
    QString path;
    int ranking;
};

class FormMainFavoritesTest : public MainWindowFixture {
protected:
    // Writes straight to the database file through its own connection, so a running window learns
    // of the rows only when it reads the database again. A failed ASSERT leaves this helper, not
    // the test that called it.
    void Store(const QList<Stored>& favorites)
    {
        TDb db;
        ASSERT_TRUE(db.Open(m_dbPath));
        TFavorites store(db);
        for (const Stored& fav : favorites)
            ASSERT_TRUE(store.Add(fav.name, Server().Url(fav.path), fav.ranking));
    }

    // Bar and Menu look through m_form on each call, so the form must exist first.
    TFavoritesBar* Bar() const { return m_form->FavoritesBar(); }
    TMainMenu* Menu() const { return m_form->Frame()->MainMenu; }

    // Full names of the bar's buttons, left to right (a hint is name, line break, address).
    QStringList ButtonNames() const
    {
        QStringList names;
        for (TFavButton* button : Bar()->Buttons())
            names << button->Hint().section(QLatin1Char('\n'), 0, 0);
        return names;
    }

    static QStringList BuiltInNames()
    {
        // An entry without a "fav_name" string would yield an empty name rather than be skipped,
        // so the size still equals the number of entries.
        QStringList names;
        for (const QJsonValue& fav : ParseBuiltInFavorites(BuiltInFavoritesJson()))
            names << fav.toObject().value("fav_name").toString();
        return names;
    }

    // Stored favorites in ranking order, then by id.
    const QList<Stored> m_stored {
        { "Later", "/page/later", TFavorites::kNewRanking },
        { "It's 100% _fun_ 中文 \U0001F600", "/page/tricky", TFavorites::kNewRanking },
        { "First", "/page/first", 1 },
    };
    // First was added last but has ranking 1; the other two share kNewRanking and so keep the
    // order in which they were added.
    const QStringList m_storedOrder { "First", "Later", "It's 100% _fun_ 中文 \U0001F600" };
};

TEST_F(FormMainFavoritesTest, TheBarShowsTheFiveBuiltInsThenTheStoredOnesAndTheMenuFollows)
{
    Store(m_stored);
    NewForm(std::nullopt);
    // The second start-up phase builds the stored half; the posted refresh adds the rest.
    ASSERT_NE(Bar(), nullptr);
    // Read before the test waits for anything: 3 names now, 8 after the wait below.
    EXPECT_EQ(ButtonNames(), m_storedOrder);
    m_form->show();
    ASSERT_TRUE(WaitFor([&] { return Tabs().VisibleTabCount() == 1 && AllLoaded(); }));

    const QStringList expected = BuiltInNames() + m_storedOrder;
    ASSERT_EQ(BuiltInNames().size(), 5);
    EXPECT_EQ(ButtonNames(), expected);
    EXPECT_EQ(Bar()->Buttons().last()->Hint(), m_storedOrder.last() + "\n" + Server().Url("/page/tricky"));
    // With five built-ins in front, index 5 is the first stored favorite; the two groups carry
    // different tags.
    EXPECT_EQ(Bar()->Buttons().first()->Tag(), 3);
    EXPECT_EQ(Bar()->Buttons().at(5)->Tag(), 0);

    // Right under the address bar.
    EXPECT_EQ(m_form->Frame()->bsSkinPanelFav, Bar());
    EXPECT_TRUE(Bar()->isVisible());
    // QRect::bottom() is y + height - 1, so a panel at y 0 with height 30 ends at 29 and the bar
    // must start at 30.
    EXPECT_EQ(Bar()->y(), m_form->Frame()->bsSkinPanelNavigate->geometry().bottom() + 1);

    const QList<QAction*> items = Menu()->NFavorite->actions();
    // Seven fixed entries, the last a separator, come before the favorites: 7 + 8 = 15 here, and
    // menu entry 7 + i mirrors button i.
    ASSERT_EQ(items.size(), 7 + expected.size());
    EXPECT_EQ(items[0], Menu()->NFavoriteAdd);
    EXPECT_EQ(items[5], Menu()->NFavView);
    EXPECT_TRUE(items[6]->isSeparator());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(items[7 + i]->text(), Bar()->Buttons().at(i)->text()) << i;

    EXPECT_TRUE(Bar()->SpeedButtonFav()->isEnabled());
    EXPECT_TRUE(Menu()->NFavoriteAdd->isEnabled());
    EXPECT_TRUE(Menu()->NFavoriteManage->isEnabled());
    EXPECT_TRUE(Menu()->NExportImport->isEnabled());
}

TEST_F(FormMainFavoritesTest, CtrlBAndBothMenuItemsShowAndHideTheBar)
{
    Start(std::nullopt, 1);
    ASSERT_TRUE(Bar()->isVisible());
    Key(Qt::Key_B, Qt::ControlModifier);
    EXPECT_FALSE(Bar()->isVisible());
    Key(Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(Bar()->isVisible());
    Menu()->NFavView->trigger();
    EXPECT_FALSE(Bar()->isVisible());
    // The bar is hidden at this point, so this item has to show it: it toggles, as NFavView does.
    Menu()->NFavViewHide->trigger();
    EXPECT_TRUE(Bar()->isVisible());
}

TEST_F(FormMainFavoritesTest, AFavoriteOpensInANewTabOverALoadedPageAndInPlaceOnABlankIdleTab)
{
    Store(m_stored);
    Start(std::nullopt, 1);
    // Until the built-ins have joined the three stored buttons, index 5 does not exist.
    ASSERT_TRUE(WaitFor([&] { return Bar()->Buttons().size() == 8; }));

    // Index 5 is First. The tab count is checked right after the click, without waiting, so the
    // new tab must be opened within the click itself.
    Bar()->Buttons().at(5)->click();
    ASSERT_EQ(Tabs().VisibleTabCount(), 2);
    EXPECT_TRUE(WaitFor([&] { return Caption(2) == "Page first" && AllLoaded(); }));

    // The blank tab must have finished loading to count as idle. Menu index 7 + 6 = 13 is then
    // button 6, Later, which loads in tab 3 and leaves the count at 3.
    Tabs().OpenInNewTab("about:blank");
    ASSERT_TRUE(WaitFor([&] { return Tabs().VisibleTabCount() == 3 && AllLoaded(); }));
    // The menu entry of the same favorite acts as its button.
    Menu()->NFavorite->actions().at(7 + 6)->trigger();
    EXPECT_TRUE(WaitFor([&] { return Caption(3) == "Page later"; }));
    EXPECT_EQ(Tabs().VisibleTabCount(), 3);
}

TEST_F(FormMainFavoritesTest, RefreshMessageAndIconArrivalsRebuildTheBarFromTheDatabase)
{
    Start(std::nullopt, 1);
    ASSERT_EQ(Bar()->Buttons().size(), 5);
    Store({ { "Added", "/page/added", TFavorites::kNewRanking } });
    // postEvent takes ownership of the event, so it must be allocated with new; it is handled once
    // the event loop runs inside WaitFor.
    QCoreApplication::postEvent(m_form, new MessageEvent(WM_REFRESH_FAVORITES));
    ASSERT_TRUE(WaitFor([&] { return Bar()->Buttons().size() == 6; }));
    EXPECT_EQ(ButtonNames().last(), "Added");
    EXPECT_EQ(Menu()->NFavorite->actions().size(), 7 + 6);

    Store({ { "Iconic", "/page/iconic", TFavorites::kNewRanking } });
    // The timer is found by its object name; findChild returns null if no child has it.
    auto* timer = Bar()->findChild<QTimer*>("TimerRefreshFav");
    ASSERT_NE(timer, nullptr);
    QCoreApplication::postEvent(m_form, new MessageEvent(WM_FAVICON_READY, 0));
    ASSERT_TRUE(WaitFor([&] { return timer->isActive(); }));
    // An icon arrival only starts the timer, so the bar still has 6 buttons although the database
    // already holds the new row. The seventh appears after the timer fires, hence the longer wait.
    EXPECT_EQ(Bar()->Buttons().size(), 6);
    EXPECT_TRUE(WaitFor([&] { return Bar()->Buttons().size() == 7; }, 10000));
    EXPECT_EQ(ButtonNames().last(), "Iconic");
}

} // namespace
