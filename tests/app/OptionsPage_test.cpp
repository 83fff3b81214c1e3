// The options page in its tab of the running browser: how it is reached, that it is one,
// that the value being typed survives the tab or the browser closing, and the start-up
// default-browser check against a private desktop configuration.
#include "app/ui/MainMenu.h"
#include "app/ui/PopupMenuBrowser.h"
#include "common/DefaultBrowser.h"
#include "storage/Config.h"
#include "storage/Db.h"
#include "storage/ui/FormOption.h"
#include "storage/ui/HotKeyEdit.h"
#include "support/ui/Accessibility.h"
#include "support/ui/MainWindowFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStackedWidget>

namespace {

// Works on the real window: each test drives m_form through its menus, keys or settings, then
// reads the result from the tabs, the page's own controls or the files left on disk.
class OptionsPageTest : public MainWindowFixture {
protected:
    // Opens its own connection to the database file and loads a fresh TConfig, so the answer is
    // what has been written there, not what the running window holds in memory.
    QString Stored(int key)
    {
        TDb db;
        EXPECT_TRUE(db.Open(m_dbPath));
        TConfig config(db);
        config.Load();
        return config.ReadValue(key);
    }

    // Goes over all tabs rather than just the current one, so a second options tab left in the
    // background is counted too.
    int OptionsTabs() const
    {
        int count = 0;
        for (const auto& entry : Tabs().Tabs())
            count += entry.second->IsOptions() ? 1 : 0;
        return count;
    }

    // The options page is in the current tab, filling it.
    TFormOption* ShownPage() const
    {
        // Each missing piece gives null instead of a test failure, which lets the tests poll this
        // with WaitFor while the tab is still being set up.
        const TBrowserTab* tab = Tabs().CurrentTab();
        if (!tab || !tab->IsOptions() || !tab->Options())
            return nullptr;
        auto* page = tab->Options()->findChild<TFormOption*>();
        return page && page == TFormOption::Instance() && page->isVisible() ? page : nullptr;
    }

    void TypeHomePage(TFormOption* page, const QString& text)
    {
        // Qt reports hasFocus() only for a widget in the active window, so the window is activated
        // before the edit is focused. The focus then stays in the edit, so the new text is still
        // being edited when a test closes the tab or the browser.
        m_form->activateWindow();
        ASSERT_TRUE(WaitFor([&] { return m_form->isActiveWindow(); }));
        page->EditHomePage->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(WaitFor([&] { return page->EditHomePage->hasFocus(); }));
        page->EditHomePage->setText(text);
    }
};

TEST_F(OptionsPageTest, MenuPopupCopyAndTheAddressOpenOneOptionsTab)
{
    Start(Server().Url("/page/a"), 1);
    const struct {
        const char* way;
        std::function<void()> open;
    } ways[] = {
        { "menu", [&] { Frame()->MainMenu->NOption->trigger(); } },
        { "popup copy", [&] { m_form->PageMenu()->Copy("NOption")->trigger(); } },
        { "address", [&] {
             // The blanks around the address are deliberate: it must still be recognised, and the
             // address box must read plain "about:config" afterwards.
             Frame()->EditUrl->setText(QStringLiteral(" about:config "));
             Key(Qt::Key_Return, Qt::NoModifier, Frame()->EditUrl);
         } },
    };
    QPointer<TFormOption> first;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        // Puts the ordinary page in front again. Without this the options page would still be
        // showing from the round before, and the wait below would succeed whatever way.open() did.
        Pages()->SetActivePageIndex(1);
        way.open();
        ASSERT_TRUE(WaitFor([&] { return ShownPage() != nullptr; }));
        EXPECT_EQ(OptionsTabs(), 1);
        // One ordinary page plus one options tab; a way that opened another tab would give 3 or
        // more.
        EXPECT_EQ(Tabs().VisibleTabCount(), 2);
        if (!first)
            first = ShownPage();
        EXPECT_EQ(ShownPage(), first.data());
    }
    EXPECT_EQ(Caption(2), QStringLiteral("选项设置"));
    EXPECT_EQ(Frame()->EditUrl->text(), "about:config");
    TFormOption* page = ShownPage();
    EXPECT_GE(page->width(), Tabs().CurrentTab()->Page()->width() - 2);
    for (int index = 0; index < 3; ++index) {
        page->SelectPage(index);
        EXPECT_EQ(UnnamedControls(page), QStringList()) << index;
        EXPECT_EQ(UnfocusableControls(page), QStringList()) << index;
    }
}

TEST_F(OptionsPageTest, TheValueBeingTypedIsStoredWhenTheTabClosesAndWhenTheBrowserCloses)
{
    Start(Server().Url("/page/a"), 1);
    Frame()->MainMenu->NOption->trigger();
    ASSERT_TRUE(WaitFor([&] { return ShownPage() != nullptr; }));
    TypeHomePage(ShownPage(), QStringLiteral("  http://closed.tab.example/ "));
    Key(Qt::Key_W, Qt::ControlModifier, ShownPage()->EditHomePage);
    // Waits for the page object to go as well as its tab, so that the next opening has to build a
    // new page and read the value again.
    ASSERT_TRUE(WaitFor([&] { return OptionsTabs() == 0 && TFormOption::Instance() == nullptr; }));
    // The typed text had two blanks before and one after; the stored value has none. The database
    // and the window's own configuration must agree.
    EXPECT_EQ(Stored(TConfig::KeyHomePage), "http://closed.tab.example/");
    EXPECT_EQ(m_form->Config().HomePage, "http://closed.tab.example/");

    Frame()->EditUrl->setText(QStringLiteral("about:config"));
    Key(Qt::Key_Return, Qt::NoModifier, Frame()->EditUrl);
    ASSERT_TRUE(WaitFor([&] { return ShownPage() != nullptr; }));
    EXPECT_EQ(ShownPage()->EditHomePage->text(), "http://closed.tab.example/");
    TypeHomePage(ShownPage(), QStringLiteral("http://closed.browser.example/"));
    // Closes the browser with the options tab still open. The value is read afterwards from the
    // database alone, as the window is no longer there to ask.
    Stop();
    EXPECT_EQ(Stored(TConfig::KeyHomePage), "http://closed.browser.example/");
}

// Counts the messages of one kind that reach an object.
class MessageCounter : public QObject {
public:
    MessageCounter(QObject* target, MessageId id)
        : m_type(EventType(id))
    {
        target->installEventFilter(this);
    }
    int count = 0;

protected:
    // Returning false passes the event on, so the target still handles the message that was
    // counted.
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == m_type ? 1 : 0;
        return false;
    }

private:
    QEvent::Type m_type;
};

TEST_F(OptionsPageTest, ABossKeyTypedOnThePageIsStoredAndTheWindowToldToRegisterIt)
{
    Start(Server().Url("/page/a"), 1);
    // Installed before the page opens, so a message sent merely by opening it would be counted too
    // and spoil the wait for exactly one.
    MessageCounter changes(m_form, WM_BOSS_KEY_CHANGED);
    Frame()->MainMenu->NOption->trigger();
    ASSERT_TRUE(WaitFor([&] { return ShownPage() != nullptr; }));
    TFormOption* page = ShownPage();
    m_form->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return m_form->isActiveWindow(); }));
    page->HotKeyBossKey->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(WaitFor([&] { return page->HotKeyBossKey->hasFocus(); }));
    Key(Qt::Key_X, Qt::AltModifier, page->HotKeyBossKey);
    EXPECT_EQ(page->HotKeyBossKey->Code(), THotKeyEdit::kAlt | 'X');
    // Moving the focus to another control ends the typing. The checks of the message, the database
    // and the configuration all come after this step.
    page->CheckBoxBossKey->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(WaitFor([&] { return changes.count == 1; }));
    EXPECT_EQ(Stored(TConfig::KeyBossKey), QString::number(THotKeyEdit::kAlt | 'X'));
    EXPECT_EQ(m_form->Config().BossKey, THotKeyEdit::kAlt | 'X');
}

TEST_F(OptionsPageTest, TheStartMakesThisTheDefaultBrowserOnlyWhenTheSettingAsks)
{
    // With XDG_DATA_HOME inside this folder, the desktop entry is looked for under
    // data/applications here and not in the user's own data.
    QTemporaryDir home;
    ScopedEnv data("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    const QString list = ProgramDir() + "config/mimeapps.list";
    // Names another browser for http and adds an unrelated text/plain entry, which shows at the
    // end whether the rest of the list was kept.
    const auto handOver = [&] {
        QFile file(list);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[Default Applications]\nx-scheme-handler/http=firefox.desktop\ntext/plain=gedit.desktop\n");
    };

    handOver();
    Setting(TConfig::KeyDefaultBrowserCheck, "0");
    Start(std::nullopt, 1);
    // The id is the desktop file's name without its suffix: firefox.desktop reads back as
    // "firefox".
    EXPECT_EQ(GetDefaultBrowserProgId(), "firefox");
    Stop();

    // The list is not written again: the first run had to leave it alone, so this start meets the
    // same entries and only the setting differs.
    Setting(TConfig::KeyDefaultBrowserCheck, "1");
    Start(std::nullopt, 1);
    EXPECT_EQ(GetDefaultBrowserProgId(), "QuorvaneBrowser");
    EXPECT_TRUE(QFile::exists(home.path() + "/data/applications/QuorvaneBrowser.desktop"));
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("text/plain=gedit.desktop")) << "other handlers stay";
}

} // namespace
