/*
 * Operates the installer window through its real controls, found by object name, and checks texts,
 * states and the files that result. The fixture builds a small program file with an archive
 * attached and points HOME and the XDG folders into a scratch folder, so that an installation
 * stays away from the real user's files. A test waits for the form to become Ready, clicks
 * LabelSetup and then waits for InstallFinished or the Finished state, because the work goes on
 * after the click returns. Message boxes are answered by a handler that has to be in place before
 * the click.
 */
#include "setup/ArchiveFixture.h"
#include "setup/Installer.h"
#include "setup/Payload.h"
#include "setup/ui/FormInstall.h"
#include "support/ScopedEnv.h"
#include "support/Wait.h"

#include "common/ui/MessageBox.h"
#include "support/ui/Accessibility.h"
#include "support/ui/Answers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

namespace {

class FormInstallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_scratch.isValid());
        m_home = m_scratch.path() + "/home";
        ASSERT_TRUE(QDir().mkpath(m_home));
        // Kept as members so that the settings last for the whole test and not just for SetUp;
        // they have to be in place before a form is made.
        m_envHome = std::make_unique<ScopedEnv>("HOME", m_home.toUtf8());
        m_envData = std::make_unique<ScopedEnv>("XDG_DATA_HOME", (m_home + "/.local/share").toUtf8());
        m_envConfig = std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", (m_home + "/.config").toUtf8());
        // A program file carrying an archive whose "browser" leaves a mark where it starts.
        m_program = m_scratch.path() + "/Setup";
        // The shell line ": > started" makes an empty file in the current folder. Finding it in
        // the installation folder proves both that the program ran and that it was started there.
        const QByteArray payload = MakeArchive({ { TestEntry::File, "QuorvaneBrowser", "#!/bin/sh\n: > started\n" },
                                                 { TestEntry::File, "UnInstall", "#!/bin/sh\n" },
                                                 { TestEntry::File, "dat/data.dat", "delivered" } });
        QFile file(m_program);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The order is program code, archive, trailer. The trailer is made from the archive's
        // size, so it has to change whenever the payload does.
        file.write("program code");
        file.write(payload);
        file.write(PayloadTrailer(payload.size()));
        file.close();
        // Only the path is set. The folder is not made here, so a test can take its absence as
        // proof that nothing was installed.
        m_dir = m_scratch.path() + "/target/";
    }

    // Answers the next message box with OK and keeps its text.
    void AnswerNextMessageBox()
    {
        AnswerWhenShown();
    }
    void AnswerWhenShown()
    {
        // The handler keeps the text for the test to compare; if no box comes up, m_message stays
        // empty and that comparison fails.
        Answers().SetMessageHandler([this](const QString& text, unsigned) {
            m_message = text;
            m_plain = true;
            return int(IDOK);
        });
    }

    // Gives null when the form has no child of this type and object name, so renaming a control in
    // the form means changing the strings here as well.
    template <typename T>
    T* Control(QWidget& form, const char* name)
    {
        return form.findChild<T*>(QString::fromLatin1(name));
    }

    QTemporaryDir m_scratch;
    QString m_home;
    QString m_program;
    QString m_dir;
    QString m_message;
    bool m_plain = false;
    // Declared after m_scratch and therefore destroyed before it, while the folders they point to
    // still exist.
    std::unique_ptr<ScopedEnv> m_envHome, m_envData, m_envConfig;
};

TEST_F(FormInstallTest, ControlsTextsAndCustomFolderRow)
{
    TFormInstall form(TSetupArguments { false, m_dir }, m_program);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Quorvane浏览器安装");
    EXPECT_EQ(form.size(), QSize(500, 400));
    EXPECT_EQ(Control<QLabel>(form, "LabelTitle")->text(), "Quorvane浏览器");
    EXPECT_EQ(Control<QLabel>(form, "LabelVersion")->text(), "版本号 V1.0.0.0");
    EXPECT_EQ(Control<QLineEdit>(form, "EditPath")->text(), m_dir);
    auto* setup = Control<QPushButton>(form, "LabelSetup");
    // The button's text and state are checked only after this wait, as they belong to the Ready
    // state.
    ASSERT_TRUE(WaitFor([&] { return form.CurrentState() == TFormInstall::Ready; }));
    EXPECT_EQ(setup->text(), "安装");
    EXPECT_TRUE(setup->isEnabled());

    auto* advanced = Control<QPushButton>(form, "LabelAdvanced");
    EXPECT_EQ(advanced->text(), "自定义");
    advanced->click();
    EXPECT_EQ(advanced->text(), "收起");
    // The unfolded row adds 44 pixels to the 400 of the folded window; the second click must take
    // exactly these away again.
    EXPECT_EQ(form.height(), 444);
    // Joining the list into one string makes a failure print the names of the controls concerned.
    // Both checks run while the custom row is unfolded.
    EXPECT_EQ(UnnamedControls(&form).join('\n').toStdString(), "");
    EXPECT_EQ(UnfocusableControls(&form).join('\n').toStdString(), "");
    if (!qEnvironmentVariableIsEmpty("QB_SCREENSHOT_DIR"))
        form.grab().save(qEnvironmentVariable("QB_SCREENSHOT_DIR") + "/FormInstallAdvanced.png");
    advanced->click();
    EXPECT_EQ(form.height(), 400);

    // The folder is given without a slash at the end and with a space and Chinese characters; the
    // paths below must still have exactly one separator before the file name.
    form.SetInstallDir(m_scratch.path() + "/其他 目录");
    EXPECT_EQ(form.ProgramPath(), m_scratch.path() + "/其他 目录/QuorvaneBrowser");
    EXPECT_EQ(form.UninstallerPath(), m_scratch.path() + "/其他 目录/UnInstall");

    for (QWidget* control : form.findChildren<QWidget*>()) {
        // Hidden controls and those that take no focus are left out, as the keyboard cannot reach
        // them.
        if (control->focusPolicy() != Qt::NoFocus && control->isVisibleTo(&form)) {
            EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
        }
    }
    if (!qEnvironmentVariableIsEmpty("QB_SCREENSHOT_DIR"))
        form.grab().save(qEnvironmentVariable("QB_SCREENSHOT_DIR") + "/FormInstall.png");
}

TEST_F(FormInstallTest, AgreementNotAcceptedInstallsNothing)
{
    TFormInstall form(TSetupArguments { false, m_dir }, m_program);
    form.show();
    ASSERT_TRUE(WaitFor([&] { return form.CurrentState() == TFormInstall::Ready; }));
    // Clicking the picture button must untick the separate check box.
    Control<QToolButton>(form, "ImageLicense")->click();
    EXPECT_FALSE(Control<QCheckBox>(form, "CheckBoxLicense")->isChecked());
    // The box opens and is answered while click() is still running, so the answer has to be
    // prepared first.
    AnswerNextMessageBox();
    Control<QPushButton>(form, "LabelSetup")->click();
    EXPECT_EQ(m_message, "请先勾选使用许可协议！");
    EXPECT_EQ(form.CurrentState(), TFormInstall::Ready);
    EXPECT_FALSE(QFileInfo::exists(m_dir));
}

TEST_F(FormInstallTest, InstallsOnAWorkerAndStartsTheProgram)
{
    TFormInstall form(TSetupArguments { false, m_dir }, m_program);
    form.show();
    ASSERT_TRUE(WaitFor([&] { return form.CurrentState() == TFormInstall::Ready; }));
    bool finished = false;
    // Connected before the click so that the signal cannot be missed. The flag takes the value of
    // ok, so a failed installation runs into the timeout below instead of passing.
    QObject::connect(&form, &TFormInstall::InstallFinished, [&](bool ok) { finished = ok; });
    Control<QPushButton>(form, "LabelSetup")->click();
    // No events are processed between the click and this check, so the click handler itself must
    // switch the form to its installing look.
    EXPECT_EQ(Control<QPushButton>(form, "LabelSetup")->text(), "安装中");
    EXPECT_FALSE(Control<QLabel>(form, "LabelPrompt")->isHidden());
    if (!qEnvironmentVariableIsEmpty("QB_SCREENSHOT_DIR"))
        form.grab().save(qEnvironmentVariable("QB_SCREENSHOT_DIR") + "/FormInstalling.png");
    ASSERT_TRUE(WaitFor([&] { return finished; }));
    // The program is a process of its own and may leave its mark later than the signal, hence a
    // second wait.
    EXPECT_TRUE(WaitFor([&] { return QFileInfo::exists(m_dir + "started"); }));
    EXPECT_FALSE(form.isVisible());
}

TEST_F(FormInstallTest, SilentModeNeverShowsTheWindowAndReportsAFailure)
{
    // A payload-less program file: the failure goes to standard error, no box appears.
    const QString bare = m_scratch.path() + "/bare";
    QFile file(bare);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no archive here");
    file.close();
    // Nothing calls show() or clicks here: with the silent argument the form starts by itself. It
    // must not report from its constructor, as the test connects only afterwards.
    TFormInstall form(TSetupArguments { true, m_dir }, bare);
    bool done = false;
    // Starts as true so that the check for false proves the signal carried the failure.
    bool ok = true;
    QString error;
    QObject::connect(&form, &TFormInstall::InstallFinished, [&](bool result, const QString& text) {
        done = true;
        ok = result;
        error = text;
    });
    ASSERT_TRUE(WaitFor([&] { return done; }));
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, SetupText::BrokenPayload());
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(QFileInfo::exists(m_dir));
}

} // namespace

namespace {

// Closing during the installation stops it: the window closes once the worker is done, and
// what is left is either nothing or a complete installation, never the program started.
TEST_F(FormInstallTest, ClosingWhileInstallingLeavesNothingHalfDone)
{
    TFormInstall form(TSetupArguments { false, m_dir }, m_program);
    form.show();
    ASSERT_TRUE(WaitFor([&] { return form.CurrentState() == TFormInstall::Ready; }));
    Control<QPushButton>(form, "LabelSetup")->click();
    // Follows the click directly, so the worker can be at any step when the stop reaches it, and
    // the test has to accept both outcomes.
    form.close();
    ASSERT_TRUE(WaitFor([&] { return form.CurrentState() == TFormInstall::Finished; }));
    EXPECT_FALSE(form.isVisible());
    // The manifest stands for a complete installation. The folder may exist only together with it:
    // both there or both gone.
    const bool complete = QFileInfo::exists(m_dir + "uninstall.manifest");
    EXPECT_EQ(QFileInfo::exists(m_dir), complete);
    EXPECT_FALSE(QFileInfo::exists(m_dir + "started"));
}

} // namespace
