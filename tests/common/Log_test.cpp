/*
 * Pins the log line format: a fixed program prefix, then the message, with control characters
 * turned into visible escapes; one test reads the finished line back from standard error.
 */
#include "common/Log.h"

#include <gtest/gtest.h>

namespace {

TEST(WriteLog, LineFormat)
{
    EXPECT_EQ(FormatLogLine("Exception: boom"), "[QuorvaneBrowser 1.0.0.0]: Exception: boom");
    // The %1 must come out unchanged, so the message cannot be used as a pattern for a later arg
    // call.
    EXPECT_EQ(FormatLogLine(QStringLiteral("DownloadThread Error: 连接失败 %1")),
              QStringLiteral("[QuorvaneBrowser 1.0.0.0]: DownloadThread Error: 连接失败 %1"));
}

TEST(WriteLog, OutsideTextCannotForgeALineOrReachTheTerminal)
{
    EXPECT_EQ(FormatLogLine(QStringLiteral("Content-Range: bytes 0-1\r\n[QuorvaneBrowser 1.0.0.0]: forged\x1b[2J")),
              QStringLiteral("[QuorvaneBrowser 1.0.0.0]: Content-Range: bytes 0-1\\x0d\\x0a[QuorvaneBrowser 1.0.0.0]: "
                             "forged\\x1b[2J"));
}

TEST(WriteLog, WritesTheLineToStandardError)
{
    testing::internal::CaptureStderr();
    WriteLog("hello");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[QuorvaneBrowser 1.0.0.0]: hello\n");
}

} // namespace
