/*
 * Runs ParseSetupArguments over a table of argument lists and compares the silent switch and the
 * folder it finds.
 */
#include "setup/SetupArguments.h"

#include <gtest/gtest.h>

namespace {

// One row: the arguments and what must come out. An empty folder means that none was recognised;
// any other ends with a slash.
struct ArgumentCase {
    QStringList arguments;
    bool silent;
    QString folder;
};

class SetupArgumentsTest : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(SetupArgumentsTest, SilentSwitchAndFolder)
{
    const ArgumentCase& c = GetParam();
    const TSetupArguments parsed = ParseSetupArguments(c.arguments);
    // The arguments are printed on failure because the generated test names carry only a row
    // number.
    EXPECT_EQ(parsed.Silent, c.silent) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(parsed.Folder, c.folder) << c.arguments.join(' ').toStdString();
}

// For "ab", "/apps/Q" the first argument is passed over and the second becomes "/apps/Q/"; with
// "/first", "/second" the first one wins. A slash already at the end is not doubled.
INSTANTIATE_TEST_SUITE_P(
    Table, SetupArgumentsTest,
    ::testing::Values(
        ArgumentCase { {}, false, "" },
        ArgumentCase { { "s" }, true, "" },
        ArgumentCase { { "S" }, true, "" },
        ArgumentCase { { "/opt/Q" }, false, "/opt/Q/" },
        // Three characters are not enough for a folder.
        ArgumentCase { { "/op" }, false, "" },
        ArgumentCase { { "/opt/Q/" }, false, "/opt/Q/" },
        ArgumentCase { { "s", "/apps/Q" }, true, "/apps/Q/" },
        ArgumentCase { { "/apps/Q", "s" }, true, "/apps/Q/" },
        ArgumentCase { { "/apps/Q", "S" }, true, "/apps/Q/" },
        // With "s" first the second argument is the folder whatever its length.
        ArgumentCase { { "s", "ab" }, true, "ab/" },
        ArgumentCase { { "ab", "/apps/Q" }, false, "/apps/Q/" },
        ArgumentCase { { "/first", "/second" }, false, "/first/" },
        ArgumentCase { { "ab", "cd" }, false, "" },
        // Only the first two arguments count.
        ArgumentCase { { "ab", "cd", "s" }, false, "" },
        ArgumentCase { { "s", "/apps/安装 目录", "x" }, true, "/apps/安装 目录/" }));

} // namespace
