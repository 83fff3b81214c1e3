/*
 * Checks which file name is suggested for a download from its Content-Disposition header, with an
 * empty expected name where the header offers none that can be used.
 */
#include "browser/ContentDisposition.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* header;
    const char* name;
};

class ContentDispositionName : public ::testing::TestWithParam<Case> {};

TEST_P(ContentDispositionName, SuggestsAPlainFileName)
{
    EXPECT_EQ(ContentDispositionFileName(GetParam().header), QString::fromUtf8(GetParam().name)) << GetParam().header;
}

// filename* wins over filename even when it comes second. Only the part after the last slash or
// backslash is kept, so ../../etc/passwd gives passwd, and a bare .. gives nothing.
INSTANTIATE_TEST_SUITE_P(Headers, ContentDispositionName,
    ::testing::Values(Case{"attachment; filename=\"report.bin\"", "report.bin"},
        Case{"attachment; filename=plain.txt", "plain.txt"},
        Case{"attachment; filename=\"a;b.txt\"", "a;b.txt"},
        Case{"attachment; filename=\"fallback.txt\"; filename*=UTF-8''%E6%8A%A5%E5%91%8A.pdf", "报告.pdf"},
        Case{"attachment; FILENAME*=utf-8''x%20y.zip", "x y.zip"},
        Case{"attachment; filename=\"../../etc/passwd\"", "passwd"},
        Case{"attachment; filename=\"..\\\\evil.exe\"", "evil.exe"},
        Case{"attachment; filename=\"..\"", ""},
        Case{"attachment", ""},
        Case{"", ""}),
    [](const ::testing::TestParamInfo<Case>& info) { return "Header" + std::to_string(info.index); });

} // namespace
