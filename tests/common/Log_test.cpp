#include "common/Log.h"

#include <gtest/gtest.h>

namespace {

TEST(WriteLog, LineFormat)
{
    EXPECT_EQ(FormatLogLine("Exception: boom"), "[QuorvaneBrowser 1.0.0.0]: Exception: boom");
    EXPECT_EQ(FormatLogLine(QStringLiteral("DownloadThread Error: 连接失败 %1")),
              QStringLiteral("[QuorvaneBrowser 1.0.0.0]: DownloadThread Error: 连接失败 %1"));
}

TEST(WriteLog, WritesTheLineToStandardError)
{
    testing::internal::CaptureStderr();
    WriteLog("hello");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[QuorvaneBrowser 1.0.0.0]: hello\n");
}

} // namespace
