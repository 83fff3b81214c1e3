/*
 * Drives the options window as a user would, with focus changes, clicks and key presses, and
 * checks the effect in the database, in the shared TConfig and in the window itself. Open() shows
 * the form on top of the fixture's database and settings. Edits are mostly followed by
 * FocusThenLeave(), because a control's value is expected to be stored once the focus has left it.
 * Stored() then reads the row through a new TConfig, so a field changed only in memory cannot
 * pass. Changes of the boss key are also counted by MessageSink, which takes the place of the main
 * window.
 */
#include "common/DefaultBrowser.h"
#include "common/Messages.h"
#include "storage/Config.h"
#include "storage/Db.h"
#include "storage/ui/FormOption.h"
#include "storage/ui/HotKeyEdit.h"
#include "support/ScopedEnv.h"
#include "support/TestDb.h"
#include "support/Wait.h"

#include "support/ui/ModalAnswer.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>

#include "support/ui/Accessibility.h"

#include <gtest/gtest.h>

// Lets GoogleTest print a QString as readable text when a comparison fails. It has to stay in the
// global namespace, where QString lives, because GoogleTest finds PrintTo through the namespace of
// the argument's type.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

const QString kBuiltInHome = QStringLiteral("http://www.quorvane.cn/123.html");

// Receives the events that the form sends to its main window and counts those that report a new
// boss key. Other events go on to QObject.
class MessageSink : public QObject {
public:
    int bossKeyChanged = 0;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == EventType(WM_BOSS_KEY_CHANGED)) {
            ++bossKeyChanged;
            return true;
        }
        return QObject::event(event);
    }
};

// Holds what the form works on. The members are built in the order of their declaration, so m_db
// exists before m_config takes it, and a form held by a test body is destroyed before any of them.
class FormOptionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_db.Open(m_file.Path()));
        // The settings must be loaded before Open(), since the tests expect the controls to show
        // their values from the start.
        m_config.Load();
    }

    std::unique_ptr<TFormOption> Open()
    {
        auto form = std::make_unique<TFormOption>(m_config, kBuiltInHome, &m_mainWindow);
        form->show();
        QApplication::setActiveWindow(form.get());
        // Activation may need a few turns of the event loop, and a widget gets the keyboard focus
        // only in the active window. Without this wait the later focus checks could fail at
        // random.
        EXPECT_TRUE(WaitFor([&] { return form->isVisible() && QApplication::activeWindow() == form.get(); }, 5000));
        return form;
    }

    // The stored text of a key, read afresh.
    QString Stored(int key) { return TConfig(m_db).ReadValue(key); }

    // Gives the focus to the control, then takes it away, as Tab or a click elsewhere does.
    static void FocusThenLeave(QWidget* control, QWidget* next)
    {
        // The control must really own the focus first, otherwise moving it to next would cause no
        // focus-out event on the control and nothing would be stored. A failed ASSERT here ends
        // only this helper; the calling test goes on with its failure recorded.
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(WaitFor([&] { return control->hasFocus(); }, 5000));
        next->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(WaitFor([&] { return next->hasFocus(); }, 5000));
    }

    // Sends the press and the release straight to the widget. sendEvent returns after the event
    // has been handled, so callers can check the result at once without waiting.
    static void Press(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(widget, &release);
    }

    TestDb m_file;
    TDb m_db;
    TConfig m_config { m_db };
    MessageSink m_mainWindow;
};

TEST_F(FormOptionTest, EveryControlOfEachPageIsNamedAndReachable)
{
    auto form = Open();
    for (int page = 0; page < 3; ++page) {
        // The checks are repeated after each switch of the page, and the page number is added to
        // the message to show where a control failed.
        form->SelectPage(page);
        EXPECT_EQ(UnnamedControls(form.get()).join('\n').toStdString(), "") << page;
        EXPECT_EQ(UnfocusableControls(form.get()).join('\n').toStdString(), "") << page;
    }
}

TEST_F(FormOptionTest, ShowsTheDeliveredSettingsOnThreePages)
{
    auto form = Open();
    EXPECT_EQ(TFormOption::Instance(), form.get());
    // The delivered StartupMode is 1, which selects the home page button; 0 would select the other
    // one.
    EXPECT_TRUE(form->RadioButtonHomePage->isChecked());
    EXPECT_FALSE(form->RadioButtonLastPages->isChecked());
    EXPECT_EQ(form->EditHomePage->text(), m_config.HomePage);
    EXPECT_FALSE(form->CheckBoxFilterPopups->isChecked());
    EXPECT_TRUE(form->CheckBoxBossKey->isChecked());
    EXPECT_EQ(form->HotKeyBossKey->Code(), 16471);
    EXPECT_EQ(form->HotKeyBossKey->text(), QStringLiteral("Ctrl + W"));
    EXPECT_FALSE(form->CheckBoxDefaultBrowser->isChecked());
    EXPECT_TRUE(form->RadioButtonLastFolder->isChecked());
    EXPECT_TRUE(form->EditDownloadFolder->isReadOnly());
    EXPECT_FALSE(form->EditDownloadFolder->text().isEmpty()) << "the built-in download folder";
    EXPECT_TRUE(form->CheckBoxPlaySound->isChecked());
    EXPECT_TRUE(form->CheckBoxConfirmDelete->isChecked());
    EXPECT_FALSE(form->CheckBoxDisableHotKeys->isChecked());

    // Page selection: the selection button moves onto the label and takes its caption.
    EXPECT_EQ(form->CurrentPage(), 0);
    EXPECT_EQ(form->bsSkinButtonSel->text(), QStringLiteral("基本设置"));
    form->LabelHotKeys->click();
    EXPECT_EQ(form->CurrentPage(), 2);
    EXPECT_EQ(form->bsSkinButtonSel->geometry(), form->LabelHotKeys->geometry());
    EXPECT_EQ(form->bsSkinButtonSel->text(), QStringLiteral("快捷键设置"));
    QList<QLineEdit*> shortcuts = form->bsSkinPageControl->currentWidget()->findChildren<QLineEdit*>();
    ASSERT_EQ(shortcuts.size(), 27);
    EXPECT_EQ(shortcuts.first()->text(), QStringLiteral("F4"));
    EXPECT_EQ(shortcuts.last()->text(), QStringLiteral("Alt + T"));
    EXPECT_TRUE(shortcuts.last()->isReadOnly());
    form->LabelDownload->click();
    EXPECT_EQ(form->CurrentPage(), 1);

    // The page area follows the width of the window: a left panel of 200, for example, would leave
    // 1000 - 200 + 20 = 820.
    form->resize(1000, 700);
    EXPECT_EQ(form->bsSkinPageControl->width(), 1000 - form->PanelLeft->width() + 20);
    // Destroying the form must also clear Instance(), or callers would be left with a pointer to a
    // deleted window.
    form.reset();
    EXPECT_EQ(TFormOption::Instance(), nullptr);
}

TEST_F(FormOptionTest, RadioPairsStoreTheModeOfTheSelectedOne)
{
    auto form = Open();
    form->RadioButtonLastPages->click();
    // EditHomePage serves only as another place for the focus; its own text stays as it was.
    FocusThenLeave(form->RadioButtonLastPages, form->EditHomePage);
    EXPECT_EQ(Stored(TConfig::KeyStartupMode), "0");
    EXPECT_EQ(m_config.StartupMode, 0);
    // Going back to the first button shows that each half of the pair stores its own mode, and not
    // just the one that differs from the delivered value.
    form->RadioButtonHomePage->click();
    FocusThenLeave(form->RadioButtonHomePage, form->EditHomePage);
    EXPECT_EQ(Stored(TConfig::KeyStartupMode), "1");

    // The folder buttons are on the download page, which has to be shown before they can take the
    // focus.
    form->LabelDownload->click();
    form->RadioButtonSetFolder->click();
    FocusThenLeave(form->RadioButtonSetFolder, form->CheckBoxPlaySound);
    EXPECT_EQ(Stored(TConfig::KeyDownloadFolderMode), "1");
    EXPECT_EQ(m_config.DownloadFolderMode, 1);
}

TEST_F(FormOptionTest, CheckBoxesStoreOneOrZero)
{
    auto form = Open();
    // Joins each box to its key and its field. The field pointers lead into m_config, the very
    // object given to the form, so the live settings are checked as well as the table.
    const struct {
        QCheckBox* box;
        int key;
        bool* field;
    } cases[] = {
        { form->CheckBoxFilterPopups, TConfig::KeyFilterPopups, &m_config.FilterPopups },
        { form->CheckBoxBossKey, TConfig::KeyBossKeyEnabled, &m_config.BossKeyEnabled },
        { form->CheckBoxDefaultBrowser, TConfig::KeyDefaultBrowserCheck, &m_config.DefaultBrowserCheck },
        { form->CheckBoxPlaySound, TConfig::KeyPlaySoundOnFinish, &m_config.PlaySoundOnFinish },
        { form->CheckBoxConfirmDelete, TConfig::KeyConfirmDownloadDelete, &m_config.ConfirmDownloadDelete },
        { form->CheckBoxDisableHotKeys, TConfig::KeyDisableHotKeys, &m_config.DisableHotKeys },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box->text().toStdString());
        // A control on a hidden page cannot take the focus, so the page of the box is selected
        // first: 2 for the shortcut switch, 1 for the two download switches and 0 for the rest.
        form->SelectPage(c.box == form->CheckBoxDisableHotKeys ? 2 : c.box == form->CheckBoxPlaySound
                    || c.box == form->CheckBoxConfirmDelete ? 1 : 0);
        // The delivered values differ from box to box, so the expected result is the opposite of
        // the state found here. A box that was ticked must store "0".
        const bool before = c.box->isChecked();
        c.box->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(WaitFor([&] { return c.box->hasFocus(); }, 5000));
        Press(c.box, Qt::Key_Space); // as a user ticks it from the keyboard
        ASSERT_NE(c.box->isChecked(), before);
        // The selection button can take the focus whichever page is shown, so it suits all the
        // boxes.
        FocusThenLeave(c.box, form->bsSkinButtonSel);
        EXPECT_EQ(Stored(c.key), before ? "0" : "1");
        EXPECT_EQ(*c.field, !before);
    }
}

TEST_F(FormOptionTest, HomePageIsTrimmedAndAnEmptyOneShowsTheBuiltIn)
{
    auto form = Open();
    form->EditHomePage->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(WaitFor([&] { return form->EditHomePage->hasFocus(); }, 5000));
    // The text is set while the field has the focus, so it is the leaving that trims it, both in
    // the field and in the table.
    form->EditHomePage->setText(QStringLiteral("  https://example.com/it's  "));
    FocusThenLeave(form->EditHomePage, form->CheckBoxFilterPopups);
    EXPECT_EQ(form->EditHomePage->text(), QStringLiteral("https://example.com/it's"));
    EXPECT_EQ(Stored(TConfig::KeyHomePage), QStringLiteral("https://example.com/it's"));

    // An empty text is stored as it is. The built-in address is only what a newly opened form
    // shows in its place, so it must not end up in the table.
    form->EditHomePage->setText(QString());
    FocusThenLeave(form->EditHomePage, form->CheckBoxFilterPopups);
    EXPECT_EQ(Stored(TConfig::KeyHomePage), QString());
    EXPECT_EQ(m_config.HomePage, QString());
    // The old form has to go first. With the assignment alone, Open() would build the second form
    // while the first still existed, and Instance() can refer to only one of them.
    form.reset();
    form = Open();
    EXPECT_EQ(form->EditHomePage->text(), kBuiltInHome);
}

TEST_F(FormOptionTest, BossKeyFieldTakesACombinationAndBackspaceClearsIt)
{
    auto form = Open();
    form->HotKeyBossKey->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(WaitFor([&] { return form->HotKeyBossKey->hasFocus(); }, 5000));
    Press(form->HotKeyBossKey, Qt::Key_X, Qt::AltModifier);
    EXPECT_EQ(form->HotKeyBossKey->text(), QStringLiteral("Alt + X"));
    FocusThenLeave(form->HotKeyBossKey, form->CheckBoxBossKey);
    // Alt counts 32768 and X is 88, so the stored text is "32856".
    EXPECT_EQ(Stored(TConfig::KeyBossKey), QString::number(32768 + 'X'));
    EXPECT_EQ(m_config.BossKey, 32768 + 'X');
    // The notice may arrive through the event loop, so the test waits for the counter instead of
    // reading it at once.
    EXPECT_TRUE(WaitFor([&] { return m_mainWindow.bossKeyChanged == 1; }, 5000));

    form->HotKeyBossKey->setFocus(Qt::TabFocusReason);
    Press(form->HotKeyBossKey, Qt::Key_F8, Qt::ControlModifier | Qt::ShiftModifier);
    // Modifiers add up: 16384 for Ctrl, 8192 for Shift and 119 for F8 give 24695.
    EXPECT_EQ(form->HotKeyBossKey->Code(), 16384 + 8192 + 0x77);
    Press(form->HotKeyBossKey, Qt::Key_Q); // a key alone gets Alt
    EXPECT_EQ(form->HotKeyBossKey->text(), QStringLiteral("Alt + Q"));
    // Three presses fall within this one stay in the field. Only the last state, 0 for no key, is
    // expected in the table, and the counter is expected to go from 1 to 2.
    Press(form->HotKeyBossKey, Qt::Key_Backspace);
    EXPECT_EQ(form->HotKeyBossKey->Code(), 0);
    FocusThenLeave(form->HotKeyBossKey, form->CheckBoxBossKey);
    EXPECT_EQ(Stored(TConfig::KeyBossKey), "0");
    EXPECT_TRUE(WaitFor([&] { return m_mainWindow.bossKeyChanged == 2; }, 5000));
}

TEST_F(FormOptionTest, ClosingStoresTheControlStillBeingEdited)
{
    auto form = Open();
    form->EditHomePage->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(WaitFor([&] { return form->EditHomePage->hasFocus(); }, 5000));
    form->EditHomePage->setText(QStringLiteral("https://typed.example.com/"));
    // The focus is still in the field, as when the window is closed in the middle of typing. The
    // call has to store the text without the user leaving the control, and it ends with the focus
    // on the selection button.
    form->StoreFocusedControl();
    EXPECT_EQ(Stored(TConfig::KeyHomePage), QStringLiteral("https://typed.example.com/"));
    EXPECT_TRUE(WaitFor([&] { return form->bsSkinButtonSel->hasFocus(); }, 5000));
}

TEST_F(FormOptionTest, ChangeFolderStoresTheChosenFolderOnly)
{
    QTemporaryDir chosen;
    auto form = Open();
    form->SelectPage(1);
    // The answer has to be ready before the click, because the folder dialog is handled inside it
    // and the results are checked right afterwards.
    Answers().ExpectFolder(chosen.path());
    form->ButtonChangeFolder->click();
    // The chosen path gets a closing slash, and the field and the table must hold the same text.
    EXPECT_EQ(form->EditDownloadFolder->text(), chosen.path() + "/");
    EXPECT_EQ(Stored(TConfig::KeyDownloadFolder), chosen.path() + "/");
    EXPECT_TRUE(form->RadioButtonLastFolder->isChecked()) << "the radio selection stays";
    EXPECT_EQ(Stored(TConfig::KeyDownloadFolderMode), "0");

    // An empty answer means that no folder was chosen, so the folder stored before must remain.
    Answers().ExpectFolder(QString());
    form->ButtonChangeFolder->click();
    EXPECT_EQ(Stored(TConfig::KeyDownloadFolder), chosen.path() + "/");
}

TEST_F(FormOptionTest, DefaultBrowserSwitchActsAtTheNextStart)
{
    QTemporaryDir home;
    // Both variables point into the temporary directory, so the handler is looked up and
    // registered there and the settings of the user running the tests are not touched.
    ScopedEnv config("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    ScopedEnv data("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    QDir().mkpath(home.path() + "/config");
    QFile list(home.path() + "/config/mimeapps.list");
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("[Default Applications]\nx-scheme-handler/http=firefox.desktop\n");
    // Closing flushes the text to disk, where the lookup of the default handler can find it.
    list.close();

    auto form = Open();
    form->CheckBoxDefaultBrowser->setFocus(Qt::TabFocusReason);
    // The delivered switch is off, so this click turns it on; the one further down turns it off
    // again.
    form->CheckBoxDefaultBrowser->click();
    FocusThenLeave(form->CheckBoxDefaultBrowser, form->CheckBoxBossKey);
    EXPECT_EQ(GetDefaultBrowserProgId(), "firefox") << "nothing changes before the next start";

    // The next start reads the switch and checks the handler.
    TConfig next(m_db);
    next.Load();
    ASSERT_TRUE(next.DefaultBrowserCheck);
    // The result tells whether the default was changed: true here, since firefox was registered,
    // and false on the second call, when nothing is left to do.
    EXPECT_TRUE(CheckDefaultBrowser(next.DefaultBrowserCheck, "/opt/q/QuorvaneBrowser"));
    EXPECT_EQ(GetDefaultBrowserProgId(), "QuorvaneBrowser");
    EXPECT_TRUE(QFile::exists(home.path() + "/data/applications/QuorvaneBrowser.desktop"));
    EXPECT_FALSE(CheckDefaultBrowser(next.DefaultBrowserCheck, "/opt/q/QuorvaneBrowser")) << "already the default";

    form->CheckBoxDefaultBrowser->click();
    FocusThenLeave(form->CheckBoxDefaultBrowser, form->CheckBoxBossKey);
    EXPECT_EQ(Stored(TConfig::KeyDefaultBrowserCheck), "0");
    // Opening with WriteOnly truncates the file, which drops the new registration and makes
    // firefox the default again. With the switch off it has to stay that way.
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("[Default Applications]\nx-scheme-handler/http=firefox.desktop\n");
    list.close();
    // This object still holds the value from its first Load(), because the form changed m_config
    // and the table but not this copy.
    next.Load();
    EXPECT_FALSE(CheckDefaultBrowser(next.DefaultBrowserCheck, "/opt/q/QuorvaneBrowser"));
    EXPECT_EQ(GetDefaultBrowserProgId(), "firefox");
}

} // namespace
