// main() of the core tests: folders of their own, one QCoreApplication, and a failure on any
// unexpected Qt warning.
#include "support/CoreApp.h"
#include "support/TestProcess.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    IsolateTestProcess();
    ::testing::InitGoogleTest(&argc, argv);
    EnsureCoreApp();
    FailOnQtWarnings({});
    return RUN_ALL_TESTS();
}
