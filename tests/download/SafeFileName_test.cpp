#include "download/SafeFileName.h"

#include <gtest/gtest.h>

namespace {

TEST(SafeFileNameTest, LeavesOnlyAPlainName)
{
    const struct {
        QString offered;
        QString safe;
    } cases[] = {
        { "report.pdf", "report.pdf" },
        { QStringLiteral("中文 报告(1).zip"), QStringLiteral("中文 报告(1).zip") },
        { "../../etc/passwd", "passwd" },
        { "..\\..\\boot.ini", "boot.ini" },
        { "/abs/path/x.exe", "x.exe" },
        { "..", "" },
        { ".", "" },
        { "dir/..", "" },
        { "name.", "name" },
        { "  spaced.txt  ", "spaced.txt" },
        { QString("a\nb\tc\x01.txt"), "abc.txt" },
        { "folder/", "" },
        { ".hidden", ".hidden" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.safe, SafeFileName(c.offered)) << c.offered.toStdString();
}

TEST(SafeFileNameTest, ContentDispositionNames)
{
    const struct {
        QByteArray header;
        QString name;
    } cases[] = {
        { "attachment; filename=\"report.pdf\"", "report.pdf" },
        { "attachment; filename=plain.txt; size=3", "plain.txt" },
        { "attachment; filename=\"../../evil.sh\"", "evil.sh" },
        { "attachment; filename=\"a.txt\"; filename*=UTF-8''%E4%B8%AD%E6%96%87.txt", QStringLiteral("中文.txt") },
        { "attachment; filename*=utf-8''..%2F..%2Fx.bin", "x.bin" },
        { "attachment; filename=\"say \\\"hi\\\".txt\"", "say \"hi\".txt" },
        { "attachment; xfilename=\"no.txt\"", "" },
        { "inline", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.name, ContentDispositionFileName(c.header)) << c.header.toStdString();
}

} // namespace
