/*
 * Checks how an offered name becomes a plain file name: folder parts, control characters and
 * direction marks go, and an empty result means that no usable name is left.
 * ContentDispositionFileName reads the name out of a header and drops folder parts in the same
 * way.
 */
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
        // A leading dot would hide the file or name a shell's start-up file.
        { ".hidden", "_hidden" },
        { ".bashrc", "_bashrc" },
        // Marks that reverse the reading order: "invoice\u202Efdp.sh" reads "invoicehs.pdf".
        { QStringLiteral("invoice\u202Efdp.sh"), "invoicefdp.sh" },
        { QStringLiteral("a\u200Eb\u200Fc\u202Ad\u2066e\u2069.txt"), "abcde.txt" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.safe, SafeFileName(c.offered)) << c.offered.toStdString();
}

TEST(SafeFileNameTest, ALongNameIsCutTo255BytesKeepingItsExtension)
{
    const QString ascii = SafeFileName(QString(300, 'a') + ".pdf");
    // 300 letters and ".pdf" make 304 bytes; the cut takes 49 letters and leaves 251 + 4 = 255.
    EXPECT_EQ(ascii.toUtf8().size(), 255);
    EXPECT_TRUE(ascii.endsWith(".pdf"));
    // Three bytes a character: whole characters only.
    const QString chinese = SafeFileName(QString(120, QChar(0x4E2D)) + ".txt");
    EXPECT_LE(chinese.toUtf8().size(), 255);
    EXPECT_TRUE(chinese.endsWith(".txt"));
    // The extension takes 4 of the 255 bytes; 251 / 3 gives 83 whole characters, so the name ends
    // at 83 * 3 + 4 = 253 bytes rather than splitting an 84th.
    EXPECT_EQ(chinese, QString(83, QChar(0x4E2D)) + ".txt");
}

TEST(SafeFileNameTest, ContentDispositionNames)
{
    // filename* wins over filename when both are given. Its percent codes are decoded before
    // folders are dropped: "..%2F..%2Fx.bin" becomes "../../x.bin", then "x.bin".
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
