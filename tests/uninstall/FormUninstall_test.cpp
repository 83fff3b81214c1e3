/*
 * Runs the uninstall window on a throwaway installation folder, with HOME redirected into the same
 * scratch directory. Each test prepares the folder, clicks the start button and waits until the
 * form reports the Finished state, since the work goes on after the click returns. One test
 * provides a manifest and expects everything gone; the other leaves it out and expects a message
 * and an untouched folder.
 */
#include "setup/Manifest.h"
#include "support/ScopedEnv.h"
#include "support/Wait.h"
#include "uninstall/Uninstaller.h"
#include "uninstall/ui/FormUninstall.h"

#include "common/ui/MessageBox.h"
#include "support/ui/Accessibility.h"
#include "support/ui/Answers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

class FormUninstallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_scratch.isValid());
        m_envHome = std::make_unique<ScopedEnv>("HOME", (m_scratch.path() + "/home").toUtf8());
        // The trailing slash matters, because file names are appended to this path directly.
        m_dir = m_scratch.path() + "/install/";
        ASSERT_TRUE(QDir().mkpath(m_dir));
    }

    void AnswerWhenShown()
    {
        Answers().SetMessageHandler([this](const QString& text, unsigned) {
            m_message = text;
            // Recorded for the test to compare once the form has finished.
            m_plain = true;
            return int(IDOK);
        });
    }

    QTemporaryDir m_scratch;
    QString m_dir;
    QString m_message;
    bool m_plain = false;
    std::unique_ptr<ScopedEnv> m_envHome;
};

TEST_F(FormUninstallTest, RemovesTheInstallationAndCloses)
{
    QFile program(m_dir + "QuorvaneBrowser");
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    TManifest manifest;
    // cleanPath drops the trailing slash, so the folder is listed as ".../install".
    manifest.Add(TManifest::Folder, QDir::cleanPath(m_dir));
    manifest.Add(TManifest::File, m_dir + "QuorvaneBrowser");
    // The manifest lies in the folder it describes but is not one of its own two entries, and it
    // must still go for the folder to disappear.
    ASSERT_TRUE(manifest.Save(m_dir + TManifest::FileName()));

    TFormUninstall form(m_dir, false);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Quorvane浏览器卸载");
    EXPECT_EQ(form.size(), QSize(500, 260));
    auto* prompt = form.findChild<QLabel*>("LabelPrompt");
    auto* button = form.findChild<QPushButton*>("SpeedButtonUnInstall");
    EXPECT_EQ(prompt->text(), "卸载Quorvane浏览器");
    EXPECT_EQ(button->text(), "开始卸载");
    EXPECT_EQ(UnnamedControls(&form).join('\n').toStdString(), "");
    EXPECT_EQ(UnfocusableControls(&form).join('\n').toStdString(), "");
    // The picture is optional and is taken before the click, while the window shows its initial
    // state.
    if (!qEnvironmentVariableIsEmpty("QB_SCREENSHOT_DIR"))
        form.grab().save(qEnvironmentVariable("QB_SCREENSHOT_DIR") + "/FormUninstall.png");
    button->click();
    // Read straight after the click, before the event loop runs again, so the button must already
    // be disabled against a second start.
    EXPECT_EQ(prompt->text(), "正在卸载Quorvane浏览器请勿关闭！");
    EXPECT_FALSE(button->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return form.CurrentState() == TFormUninstall::Finished; }));
    EXPECT_EQ(form.ResultCode(), TUninstaller::Removed);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(QFileInfo::exists(m_dir));
}

TEST_F(FormUninstallTest, WithoutManifestItSaysSoAndRemovesNothing)
{
    // The folder's name is shown as it is, never as markup.
    m_dir = m_scratch.path() + "/<b>安装</b>/";
    // SetUp created a different folder, so the new one has to exist before the form is given its
    // path.
    ASSERT_TRUE(QDir().mkpath(m_dir));
    QFile user(m_dir + "keep.txt");
    ASSERT_TRUE(user.open(QIODevice::WriteOnly));
    user.close();
    TFormUninstall form(m_dir, false);
    form.show();
    // Installed before the click, so that a handler is ready whenever the box opens.
    AnswerWhenShown();
    form.findChild<QPushButton*>("SpeedButtonUnInstall")->click();
    ASSERT_TRUE(WaitFor([&] { return form.CurrentState() == TFormUninstall::Finished; }));
    EXPECT_EQ(m_message, UninstallText::NoManifest(m_dir));
    EXPECT_TRUE(m_plain);
    // Without a manifest there is no list of what was installed, so a user's own file must
    // survive.
    EXPECT_TRUE(QFileInfo::exists(m_dir + "keep.txt"));
}

} // namespace
