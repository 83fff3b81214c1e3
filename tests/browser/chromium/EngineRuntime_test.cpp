/*
 * Checks what the engine start-up reads from the command line and whether its installation is
 * complete. Two tables of command lines feed IsEngineSubprocess, which looks for a type switch,
 * and RemoteDebuggingSetting, which returns a loopback address with port or nothing. A last test
 * looks at the engine files of the machine it runs on.
 */
#include "browser/ui/EngineRuntime.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Case {
    std::vector<const char*> args;
    bool subprocess;
};

class EngineSubprocess : public ::testing::TestWithParam<Case> {};

TEST_P(EngineSubprocess, RecognisesTheEngineTypeSwitch)
{
    // Built like main's argv, with a closing null pointer that the count leaves out. The cast is
    // needed for the char* type; the called function must not write, since the texts are literals.
    std::vector<char*> argv;
    for (const char* a : GetParam().args)
        argv.push_back(const_cast<char*>(a));
    argv.push_back(nullptr);
    EXPECT_EQ(IsEngineSubprocess(static_cast<int>(GetParam().args.size()), argv.data()), GetParam().subprocess);
}

// A switch counts only as an argument of its own, after the program name and before --. Inside an
// address, or in first place, it has no effect.
INSTANTIATE_TEST_SUITE_P(CommandLines, EngineSubprocess,
    ::testing::Values(Case{{"QuorvaneBrowser", "--type=renderer", "--lang=zh-CN"}, true},
        Case{{"QuorvaneBrowser", "--no-sandbox", "--type=gpu-process"}, true},
        Case{{"QuorvaneBrowser"}, false},
        Case{{"QuorvaneBrowser", "http://example.invalid/?--type=renderer"}, false},
        Case{{"QuorvaneBrowser", "--", "--type=renderer"}, false},
        Case{{"--type=renderer"}, false}),
    [](const ::testing::TestParamInfo<Case>& info) { return "CommandLine" + std::to_string(info.index); });

struct DebuggingCase {
    std::vector<const char*> args;
    const char* setting;
};

class RemoteDebugging : public ::testing::TestWithParam<DebuggingCase> {};

TEST_P(RemoteDebugging, OnlyAnExplicitPortOpensItAndOnlyOnLoopback)
{
    std::vector<char*> argv;
    for (const char* a : GetParam().args)
        argv.push_back(const_cast<char*>(a));
    argv.push_back(nullptr);
    EXPECT_EQ(RemoteDebuggingSetting(static_cast<int>(GetParam().args.size()), argv.data()), QByteArray(GetParam().setting));
}

// The port must be a plain number within range: 0 and 65536 are refused, and so is a value with an
// address in front.
INSTANTIATE_TEST_SUITE_P(CommandLines, RemoteDebugging,
    ::testing::Values(DebuggingCase{{"QuorvaneBrowser"}, ""},
        DebuggingCase{{"QuorvaneBrowser", "--remote-debugging-port=9000"}, "127.0.0.1:9000"},
        // An address ends the switches, and so does "--": a favorite's address that looks like
        // a switch never opens the port.
        DebuggingCase{{"QuorvaneBrowser", "http://a.invalid/", "--remote-debugging-port=9222"}, ""},
        DebuggingCase{{"QuorvaneBrowser", "--", "--remote-debugging-port=9444"}, ""},
        DebuggingCase{{"QuorvaneBrowser", "--remote-debugging-port=0"}, ""},
        DebuggingCase{{"QuorvaneBrowser", "--remote-debugging-port=65536"}, ""},
        DebuggingCase{{"QuorvaneBrowser", "--remote-debugging-port=0.0.0.0:9000"}, ""},
        DebuggingCase{{"QuorvaneBrowser", "--remote-debugging-port"}, ""}),
    [](const ::testing::TestParamInfo<DebuggingCase>& info) { return "CommandLine" + std::to_string(info.index); });

TEST(EngineInstallation, HelperAndResourcesOfThisMachineAreFound)
{
    QString error;
    EXPECT_TRUE(CheckEngineInstallation(&error)) << error.toStdString();
    // Success leaves the error text empty.
    EXPECT_TRUE(error.isEmpty());
}

} // namespace
