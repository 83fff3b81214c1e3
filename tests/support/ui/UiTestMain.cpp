// main() of every test that drives windows or engines: folders of its own, one QApplication
// for the run, the program's questions answered by the test, and a failure on any unexpected
// Qt warning.
#include "common/ui/Questions.h"
#include "support/TestProcess.h"
#include "support/ui/Answers.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace {

class ResetAnswers : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { Answers().Reset(); }
    void OnTestEnd(const ::testing::TestInfo&) override { Answers().Reset(); }
};

// Noise of the engines and the virtual display that says nothing about the program.
const QStringList kAllowedWarnings = {
    QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR"),
    QStringLiteral("Release of profile requested but WebEnginePage still not deleted"),
    QStringLiteral("QFont::setPointSize: Point size <= 0"),
    QStringLiteral("Qt WebEngine seems to be initialized from a plugin"),
    QStringLiteral("libpng warning"),
    QStringLiteral("QXcbConnection: XCB error"),
    QStringLiteral("This plugin does not support"),
    // The engine may still write its cache into the first test's program folder when that
    // folder goes; the process's scratch folder goes at its exit all the same.
    QStringLiteral("QTemporaryDir: Unable to remove"),
    // No sound server on a virtual display.
    QStringLiteral("PulseAudioService: pa_context_connect() failed"),
};

} // namespace

int main(int argc, char** argv)
{
    IsolateTestProcess();
    // Listing the tests (as CTest does to discover them) needs no display.
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--gtest_list_tests") {
            ::testing::InitGoogleTest(&argc, argv);
            return RUN_ALL_TESTS();
        }
    }
    // OpenGL even though the engine runs without the GPU here: under the software scene
    // graph, wheel events sent straight to a page's view do not reach the page (the
    // program's own wheel input does). The program's software path has its own test.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetAnswers);
    SetUserQuestions(&Answers());
    FailOnQtWarnings(kAllowedWarnings);
    return RUN_ALL_TESTS();
}
