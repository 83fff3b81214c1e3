/*
 * Checks the helpers that start desktop tools, and the about dialog. The launcher fixture builds a
 * private tree of desktop entries and programs in a temporary directory and points the XDG
 * variables and PATH at it, so each test decides which tools exist. Fake programs report back
 * through marker files, a real X client lets the placement test read its window from the X server,
 * and message boxes are answered and recorded by a handler.
 */
#include "common/Endpoints.h"
#include "support/ScopedEnv.h"
#include "support/Wait.h"
#include "tools/ui/FormAbout.h"
#include "tools/ui/Launchers.h"

#include "support/ui/Answers.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QTimer>
#include <QX11Info>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>

namespace {

// Presses the first button of every message box that opens, remembering its text.
class BoxCatcher {
public:
    BoxCatcher()
    {
        Answers().SetMessageHandler([this](const QString& text, unsigned flags) {
            texts << text;
            return FirstButton(flags);
        });
    }
    // The handler captures this object, so it must be taken out before the object goes away.
    ~BoxCatcher() { Answers().SetMessageHandler({}); }
    QStringList texts;
};

class LaunchersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char* sub : { "bin", "data/applications", "system/applications" })
            ASSERT_TRUE(QDir(dir.path()).mkpath(sub));
        // Desktop entries are looked up through the two XDG variables, so pointing both into the
        // temporary directory hides the tools of the machine. PATH keeps /usr/bin and /bin behind
        // the private bin, so real programs such as xlogo can still be found.
        env.emplace_back(new ScopedEnv("XDG_DATA_HOME", (dir.path() + "/data").toUtf8()));
        env.emplace_back(new ScopedEnv("XDG_DATA_DIRS", (dir.path() + "/system").toUtf8()));
        env.emplace_back(new ScopedEnv("PATH", (dir.path() + "/bin:/usr/bin:/bin").toUtf8()));
    }

    // A program that leaves its arguments in a marker file.
    void Install(const QString& program, const QString& id, const QString& exec)
    {
        QFile script(dir.path() + "/bin/" + program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(("#!/bin/sh\necho \"$@\" > '" + dir.path() + "/started-" + program + "'\n").toUtf8());
        script.close();
        // Without the execute bit the script would not count as a program when PATH is searched.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile entry(dir.path() + "/system/applications/" + id + ".desktop");
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write(("[Desktop Entry]\nType=Application\nName=" + id + "\nExec=" + exec + "\n").toUtf8());
    }
    QString Started(const QString& program)
    {
        QFile file(dir.path() + "/started-" + program);
        // Trimming drops the newline that echo adds. An absent file and a program started without
        // arguments both give an empty string, so a caller that must tell them apart checks that
        // the file exists.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    }

    QTemporaryDir dir;
    // Declared after dir, so the environment guards are destroyed while the directory still
    // exists.
    std::vector<std::unique_ptr<ScopedEnv>> env;
};

TEST_F(LaunchersTest, NothingInstalledSaysSo)
{
    QWidget window;
    auto* button = new QPushButton("手写", &window);
    window.show();
    BoxCatcher catcher;
    StartHandwritingTool(button);
    OpenInternetOptions(&window);
    // Compared straight after the calls, so each helper must have reported before it returned, in
    // call order.
    EXPECT_EQ(catcher.texts, QStringList({ QString::fromUtf8(kNoHandwritingTool), QString::fromUtf8(kNoNetworkSettingsTool) }));
}

TEST_F(LaunchersTest, StartsTheInstalledTools)
{
    // The entry's id and the program's name are separate arguments because they can differ, as
    // with gnome-network-panel, which runs gnome-control-center.
    Install("onboard", "onboard", "onboard %U");
    Install("gnome-control-center", "gnome-network-panel", "gnome-control-center network");
    QWidget window;
    auto* button = new QPushButton("手写", &window);
    window.show();
    BoxCatcher catcher;
    StartHandwritingTool(button);
    OpenInternetOptions(&window);
    // With no files to pass, %U expands to nothing and the marker holds an empty line, so its
    // existence is the proof of the start.
    EXPECT_TRUE(WaitFor([&] { return QFile::exists(dir.path() + "/started-onboard"); }, 10000));
    EXPECT_TRUE(WaitFor([&] { return Started("gnome-control-center") == "network"; }, 10000));
    EXPECT_TRUE(catcher.texts.isEmpty());
}

// The first shown top-level window of that class, with its place and size.
bool FindClassWindow(const char* name, QRect* geometry)
{
    Display* display = QX11Info::display();
    Window rootReturn = 0, parentReturn = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    bool found = false;
    // Only direct children of the root window are searched, so a client that a window manager has
    // put inside a frame is not found. For these children the reported position is already in
    // screen coordinates.
    if (!display || !XQueryTree(display, DefaultRootWindow(display), &rootReturn, &parentReturn, &children, &count))
        return false;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XClassHint hint { nullptr, nullptr };
        XWindowAttributes attributes;
        if (XGetClassHint(display, children[i], &hint)) {
            // Compares the instance name, not the class, and is case-sensitive. Windows that are
            // not viewable are passed over, so the caller can poll until the tool is really on
            // screen.
            if (hint.res_name && qstrcmp(hint.res_name, name) == 0 && XGetWindowAttributes(display, children[i], &attributes)
                && attributes.map_state == IsViewable) {
                *geometry = QRect(attributes.x, attributes.y, attributes.width, attributes.height);
                found = true;
            }
            // Xlib allocates both strings for the caller, so they are freed for every window that
            // has a hint, matching or not.
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
    }
    XFree(children);
    return found;
}

TEST_F(LaunchersTest, HandwritingWindowIsPlacedBesideTheButton)
{
    const QString xlogo = QStandardPaths::findExecutable("xlogo");
    if (xlogo.isEmpty())
        GTEST_SKIP() << "needs an X client without _NET_WM_PID (xlogo, x11-apps)";
    QFile::link(xlogo, dir.path() + "/bin/xlogo");
    QFile entry(dir.path() + "/system/applications/onboard.desktop");
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Onboard\nExec=xlogo\n");
    entry.close();

    QWidget window;
    window.setGeometry(700, 300, 200, 100);
    auto* button = new QPushButton("手写", &window);
    button->setGeometry(20, 10, 80, 30);
    window.show();
    // (20, 10) is the button's place inside its window, so getting it as a global position means
    // the window still sits at (0, 0) and has not been placed.
    ASSERT_TRUE(WaitFor([&] { return window.isVisible() && button->mapToGlobal(QPoint(0, 0)) != QPoint(20, 10); }, 5000));
    const QPoint origin = button->mapToGlobal(QPoint(0, 0));
    const qint64 pid = StartHandwritingTool(button);
    // kill() treats 0 and negative ids as groups of processes, so the test must not go on without
    // a real pid.
    ASSERT_GT(pid, 0);
    QRect placed;
    // The right edges of tool and button line up. With the button at (720, 310), x is 720 + 80 -
    // 489 = 311 and y is 335, and 311 + 489 gives the button's right edge, 800.
    const QRect expected(origin.x() + 80 - 489, origin.y() + 25, 489, 419);
    EXPECT_TRUE(WaitFor([&] { return FindClassWindow("xlogo", &placed) && placed == expected; }, 10000))
        << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
    ::kill(static_cast<pid_t>(pid), SIGTERM);
}

TEST(FormAbout, ShowsTheProductAndOpensTheSite)
{
    ScopedEnv root("QUORVANE_SERVICE_ROOT", "http://service.test/");
    QPixmap logo(48, 48);
    logo.fill(Qt::red);
    TFormAbout form(logo);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("关于Quorvane浏览器"));
    EXPECT_EQ(form.findChild<QLabel*>("bsSkinLabelTitle")->text(), QStringLiteral("Quorvane浏览器"));
    EXPECT_EQ(form.findChild<QLabel*>("bsSkinLabelVersion")->text(), QStringLiteral("版本号 V1.0.0.0"));
    EXPECT_EQ(form.findChild<QLabel*>("LabelCompany")->text(), "Norvessa");
    EXPECT_EQ(form.findChild<QPushButton*>("bsSkinLinkLabel")->text(), "http://service.test/");
    EXPECT_FALSE(form.findChild<QLabel*>("ImageLogo")->pixmap(Qt::ReturnByValue).isNull());
    QStringList opened;
    QList<int> engines;
    // The comma operator runs both appends in one statement, keeping addresses and engine numbers
    // in step.
    QObject::connect(&form, &TFormAbout::OpenInNewTab, [&](const QString& a, int e) { opened << a, engines << e; });
    form.findChild<QPushButton*>("bsSkinLinkLabel")->click();
    EXPECT_EQ(opened, QStringList { "http://service.test/" });
    EXPECT_EQ(engines, QList<int> { 0 });
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.isVisible());
}

} // namespace
