/*
 * Exercises killing processes by name and running programs while events are still handled, all
 * with real child processes. StartSleeper runs a copy of the system's sleep under a name holding
 * the test's process id, which gives KillProcessByName a target of its own. SleeperEndedBySignal
 * then tells a kill from a normal exit, and TearDown ends a sleeper that is still running.
 */
#include "common/Process.h"
#include "support/CoreApp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureCoreApp();
        ASSERT_TRUE(m_dir.isValid());
    }

    // Starts a copy of sleep under the given file name; the copy's name is this test's own.
    void StartSleeper(const QString& fileName)
    {
        const QString sleep = QStandardPaths::findExecutable("sleep");
        ASSERT_FALSE(sleep.isEmpty());
        m_program = m_dir.path() + "/" + fileName;
        // QFile::copy carries the permissions over, so the copy can be executed.
        ASSERT_TRUE(QFile::copy(sleep, m_program));
        m_sleeper.start(m_program, { "60" });
        ASSERT_TRUE(m_sleeper.waitForStarted());
    }

    bool SleeperEndedBySignal()
    {
        // QProcess reports death by a signal as CrashExit. The 10-second limit is well below the
        // 60-second sleep, so a sleeper that simply runs out cannot pass for a killed one.
        return m_sleeper.waitForFinished(10000) && m_sleeper.exitStatus() == QProcess::CrashExit;
    }

    void TearDown() override
    {
        if (m_sleeper.state() != QProcess::NotRunning) {
            m_sleeper.kill();
            m_sleeper.waitForFinished();
        }
    }

    QTemporaryDir m_dir;
    QString m_program;
    QProcess m_sleeper;
};

QString Unique(const char* prefix)
{
    return QString::fromLatin1(prefix) + QString::number(::getpid());
}

TEST_F(ProcessTest, KillsByCommandNameIgnoringCase)
{
    const QString name = Unique("qbk");
    StartSleeper(name);
    EXPECT_TRUE(KillProcessByName(name.toUpper()));
    EXPECT_TRUE(SleeperEndedBySignal());
}

TEST_F(ProcessTest, KillsByExecutableNameLongerThanTheCommandName)
{
    // Linux keeps just 15 characters of a command name and this prefix alone has 28, so the full
    // name can never equal that field.
    const QString name = Unique("qb-sleeper-with-a-long-name-");
    StartSleeper(name);
    EXPECT_TRUE(KillProcessByName(name));
    EXPECT_TRUE(SleeperEndedBySignal());
}

TEST_F(ProcessTest, KillsByFullPath)
{
    StartSleeper(Unique("qbp"));
    EXPECT_TRUE(KillProcessByName(m_program));
    EXPECT_TRUE(SleeperEndedBySignal());
}

TEST_F(ProcessTest, NoMatchIsFalse)
{
    StartSleeper(Unique("qbn"));
    EXPECT_FALSE(KillProcessByName(Unique("qbn") + "x"));
    EXPECT_FALSE(KillProcessByName(""));
    // waitForFinished gives false on a timeout, which shows that the sleeper outlived both calls
    // above.
    EXPECT_FALSE(m_sleeper.waitForFinished(200));
}

TEST_F(ProcessTest, RunAndWaitRunsInTheGivenOrProgramFolder)
{
    const QString script = m_dir.path() + "/write.sh";
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The output file appears only after the 0.2-second pause, so a RunAndWait that returned early
    // would leave nothing to open after the first run.
    file.write("#!/bin/sh\nsleep 0.2\npwd > \"$1\"\n");
    // Closing flushes the text and is needed before the run, as Linux refuses to execute a file
    // that is open for writing.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QTemporaryDir work;
    const QString out = m_dir.path() + "/out.txt";
    ASSERT_TRUE(RunAndWait(script, { out }, work.path()));
    QFile result(out);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(result.readAll().trimmed(), work.path().toUtf8());
    result.close();

    // With no folder given, the script is expected to run in its own folder.
    ASSERT_TRUE(RunAndWait(script, { out }));
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(result.readAll().trimmed(), m_dir.path().toUtf8());
}

TEST_F(ProcessTest, RunAndWaitOfAMissingProgramIsFalse)
{
    EXPECT_FALSE(RunAndWait(m_dir.path() + "/missing"));
}

TEST_F(ProcessTest, RunAndWaitHandlesEventsUntilTheProgramEnds)
{
    const QString sleep = QStandardPaths::findExecutable("sleep");
    ASSERT_FALSE(sleep.isEmpty());
    bool fired = false;
    // Delivered only by an event loop that runs while the program does.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { fired = true; }, Qt::QueuedConnection);
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(RunAndWait(sleep, { "0.3" }));
    EXPECT_GE(timer.elapsed(), 300);
    EXPECT_TRUE(fired);
}

TEST_F(ProcessTest, DelayWithMessagesHandlesEvents)
{
    bool fired = false;
    // Queued, so the lambda waits for event handling; a plain blocking sleep would leave fired
    // false.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { fired = true; }, Qt::QueuedConnection);
    QElapsedTimer timer;
    timer.start();
    DelayWithMessages(50);
    EXPECT_GE(timer.elapsed(), 50);
    EXPECT_TRUE(fired);
}

} // namespace
