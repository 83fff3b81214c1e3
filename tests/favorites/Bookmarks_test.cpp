/*
 * Checks that bookmark files are decoded, imported, exported and brought back as expected, using a
 * temporary database and folder. The import tests pass a file through LoadBookmarkFile and
 * TFavorites::ImportBookmarks and compare the stored rows with those expected. The export tests
 * fill the table and look at the bytes written. Stored addresses are skipped on import and the
 * helpers return the whole table, so a test with several cases empties it between them.
 */
#include "favorites/Bookmarks.h"
#include "favorites/Favorites.h"
#include "storage/Db.h"
#include "support/TestDb.h"
#include "support/TrickyTexts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>

namespace {

struct Row {
    QString name;
    QString url;
    int ranking;
    bool operator==(const Row& o) const { return name == o.name && url == o.url && ranking == o.ranking; }
};

// Google Test finds this by argument-dependent lookup, so it has to stay in Row's namespace;
// without it a failed comparison would print raw bytes.
void PrintTo(const Row& row, std::ostream* os)
{
    *os << "{" << row.name.toStdString() << " | " << row.url.toStdString() << " | " << row.ranking << "}";
}

QString Fixture(const QString& name)
{
    // Nothing is put between the parts, so QB_TEST_SOURCE_DIR must be a string literal that ends
    // with a slash.
    return QStringLiteral(QB_TEST_SOURCE_DIR) + QStringLiteral("tests/favorites/data/") + name;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile here. If
    // the open fails, the test is marked failed and the result is empty.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

class BookmarksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_db.Open(m_file.Path()));
        ASSERT_TRUE(m_db.Execute(QStringLiteral("DELETE FROM qb_fav")));
    }

    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.path() + "/" + name;
        // WriteOnly empties an existing file, so a name can be reused. The destructor closes the
        // file, so the returned path can be read at once.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Imports the file into the store and gives the stored rows in id order.
    QVector<Row> Import(const QString& path)
    {
        TBookmarkDocument document;
        EXPECT_TRUE(LoadBookmarkFile(path, &document));
        EXPECT_TRUE(m_favorites.ImportBookmarks(document));
        return Stored();
    }

    QVector<Row> Stored()
    {
        // Id order stands for the order of import. A failed query gives an empty list, which looks
        // the same as an empty table.
        QVector<Row> rows;
        auto result = m_db.Query(QStringLiteral("SELECT fav_name, fav_url, ranking FROM qb_fav ORDER BY id"));
        for (; result && !result->Eof(); result->Next())
            rows.push_back({ result->Text("fav_name"), result->Text("fav_url"), static_cast<int>(result->Int("ranking")) });
        return rows;
    }

    TestDb m_file;
    TDb m_db;
    // Has to be declared after m_db, which it is built on, since members are constructed in
    // declaration order.
    TFavorites m_favorites { m_db };
    QTemporaryDir m_dir;
};

// The ranking expected for a bookmark whose file gives none that can be used.
constexpr int N = TFavorites::kNewRanking;

struct FileCase {
    const char* file;
    QVector<Row> rows;
};

TEST_F(BookmarksTest, FilesOfOtherProgramsArriveWholeInDocumentOrder)
{
    // Whole lists are compared, so a missing, extra or misplaced row fails. In the last case
    // nameless links are stored under their address, "Seven with blanks" still gives 7, and "Not a
    // number" and "Not whole" fall back to N.
    const QVector<FileCase> cases = {
        { "firefox.html",
            {
                { "Firefox 中文版", "https://www.mozilla.org/zh-CN/firefox/", N },
                { "Most Visited", "place:sort=8&maxResults=10", N },
                // Stored as text, never run.
                { "Bookmarklet", "javascript:document.title='pwned';void(0)", N },
                { "Seven levels down", "https://deep.example.net/7", N },
                { "Back at five", "https://deep.example.net/5", N },
                { "Search & find", "https://search.example.org/?q=%s", N },
            } },
        { "chrome.html",
            {
                // HTML's attribute rule: "&section=" and "&copy=" stay as written, "&amp;" is decoded.
                { "新闻 <世界> & 国内", "https://news.example.com/list?id=3&section=world&page=2&copy=1&lang=zh", N },
                { "Quote in address", "http://intranet.example.com/a\"b", N },
                { "邮箱", "https://mail.example.cn/", N },
                { "Numeric \u2764 references", "https://www.example.edu/中文", N },
            } },
        { "ie.html",
            {
                { "百度一下，你就知道", "http://www.baidu.com/", N },
                { "新浪首页", "http://www.sina.com.cn/", N },
                { "淘宝网 - 淘！我喜欢", "http://www.taobao.com/", N },
            } },
        { "safari.html",
            {
                { "Apple (中国大陆)", "https://www.apple.com.cn/", N },
                { "A long read", "https://blog.example.org/post?id=42&ref=rl", N },
                { "Mixed case tags", "HTTPS://Mixed.Example.org/Case", N },
            } },
        { "service.html",
            {
                { "中文地址", "https://例子.测试/路径/页面?查询=值", N },
                { "https://empty-name.example.com/", "https://empty-name.example.com/", N },
                { "https://blank-name.example.com/", "https://blank-name.example.com/", N },
                { "FTP site", "ftp://files.example.com/pub/", N },
                { "Ranked three", "https://b.example.com/", 3 },
                { "Not a number", "https://c.example.com/", N },
                { "Not whole", "https://d.example.com/", N },
                { "Seven with blanks", "https://e.example.com/", 7 },
            } },
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.file);
        // Without this the rows of the case before would be part of the comparison.
        ASSERT_TRUE(m_db.Execute(QStringLiteral("DELETE FROM qb_fav")));
        EXPECT_EQ(Import(Fixture(c.file)), c.rows);
    }
}

// The same bookmarks in every encoding a user may bring.
TEST_F(BookmarksTest, EncodingsAreRecognised)
{
    const QString names[] = { QStringLiteral("中文收藏"), QStringLiteral("Русский сайт"), QStringLiteral("plain") };
    // Builds the same three links each time. With header false everything before the list is left
    // out, the declaration included. %1 takes the index and %2 the name, so names[1] always
    // belongs to site1.
    auto body = [&](const QString& meta, const QString& lineEnd, bool header) {
        QStringList lines;
        if (header)
            lines << "<!DOCTYPE NETSCAPE-Bookmark-file-1>" << meta << "<TITLE>Bookmarks</TITLE>" << "<H1>Bookmarks</H1>";
        lines << "<DL><p>";
        for (int i = 0; i < 3; ++i)
            lines << QStringLiteral("<DT><A HREF=\"http://site%1.example.com/\">%2</A>").arg(i).arg(names[i]);
        lines << "</DL><p>";
        return lines.join(lineEnd) + lineEnd;
    };
    auto encode = [](const char* codec, const QString& text) { return QTextCodec::codecForName(codec)->fromUnicode(text); };
    const QString utf8Meta = "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">";
    const QString noMeta = "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html\">";
    const QString chineseOnly = body(noMeta, "\r\n", true).replace(names[1], QStringLiteral("俄文站点"));

    struct Case {
        const char* what;
        QByteArray bytes;
        QString second; // the expected name of the second link
    };
    // The UTF-16 files declare UTF-8 in their META, so they come out right only if the byte order
    // mark wins. The GBK case cuts the last two characters off noMeta, the closing quote and
    // bracket, and puts them back after the charset. Windows-1251 has no Chinese characters, so
    // names[0] becomes x there. The legacy case names no charset, which leaves only the bytes to
    // go by.
    const QVector<Case> cases = {
        { "UTF-8 with BOM", "\xEF\xBB\xBF" + body(noMeta, "\n", true).toUtf8(), names[1] },
        { "UTF-8 without BOM or declaration", body(noMeta, "\n", true).toUtf8(), names[1] },
        { "UTF-16LE with BOM", QByteArray("\xFF\xFE") + encode("UTF-16LE", body(utf8Meta, "\r\n", true)), names[1] },
        { "UTF-16BE with BOM", QByteArray("\xFE\xFF") + encode("UTF-16BE", body(utf8Meta, "\r\n", true)), names[1] },
        { "META GBK", encode("GBK", QString(chineseOnly).replace(noMeta, noMeta.left(noMeta.size() - 2) + "; charset=gbk\">")),
            QStringLiteral("俄文站点") },
        { "META charset= Windows-1251",
            encode("windows-1251", body("<meta charset=\"Windows-1251\">", "\r\n", true).replace(names[0], "x")),
            names[1] },
        { "legacy code page without a declaration (Windows export)", encode("GBK", chineseOnly), QStringLiteral("俄文站点") },
        { "CRLF and no header", body(QString(), "\r\n", false).toUtf8(), names[1] },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(m_db.Execute(QStringLiteral("DELETE FROM qb_fav")));
        const QVector<Row> rows = Import(Write("enc.html", c.bytes));
        ASSERT_EQ(rows.size(), 3);
        // The first name is not checked, as one case swaps it for x. The extra parentheses keep
        // the commas inside the braces from splitting the macro's arguments.
        EXPECT_EQ(rows[1], (Row { c.second, "http://site1.example.com/", N }));
        EXPECT_EQ(rows[2].name, "plain");
    }
}

TEST_F(BookmarksTest, StrayBytesInUtf8AreReplacedNotTheWholeFileReinterpreted)
{
    // E9 and E8 lack the continuation bytes UTF-8 asks for, so each becomes one U+FFFD. C4 D0
    // would be a single character in GBK but must give two replacements here, while the Chinese
    // text after it survives.
    QByteArray bytes = "<DL><p>\n<DT><A HREF=\"http://a.example.com/\">中文名称</A>\n"
                       "<DT><A HREF=\"http://b.example.com/\">caf\xE9 cr\xE8me</A>\n"
                       "<DT><A HREF=\"http://c.example.com/\">\xC4\xD0 then 中文</A>\n</DL>\n";
    QByteArray encoding;
    const QString text = DecodeBookmarkBytes(bytes, &encoding);
    EXPECT_EQ(encoding, "UTF-8");
    const QVector<Row> rows = Import(Write("stray.html", bytes));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].name, "中文名称");
    EXPECT_EQ(rows[1].name, QString("caf\uFFFD cr\uFFFDme"));
    EXPECT_EQ(rows[2].name, QString("\uFFFD\uFFFD then 中文"));
}

TEST_F(BookmarksTest, AddressesAlreadyStoredOrRepeatedAreSkipped)
{
    ASSERT_TRUE(m_favorites.Add("Mine", "http://stored.example.com/"));
    const QString path = Write("dup.html",
        "<DL><DT><A HREF=\"http://stored.example.com/\">Theirs</A>"
        "<DT><A HREF=\"http://new.example.com/\">First</A>"
        "<DT><A HREF=\"http://new.example.com/\">Second</A>"
        "<DT><A HREF=\"http://NEW.example.com/\">Other case</A></DL>");
    // Starts at a value that is no valid count, so a count left unwritten cannot pass for a
    // result.
    int added = -1;
    TBookmarkDocument document;
    ASSERT_TRUE(LoadBookmarkFile(path, &document));
    ASSERT_TRUE(m_favorites.ImportBookmarks(document, {}, &added));
    // Two of the four links are added: the stored address and the repeat are skipped, while NEW in
    // capitals counts as another address because case matters in the comparison.
    EXPECT_EQ(added, 2);
    EXPECT_EQ(Stored(), (QVector<Row> { { "Mine", "http://stored.example.com/", N }, { "First", "http://new.example.com/", N },
                            { "Other case", "http://NEW.example.com/", N } }));
    // The same file again adds nothing.
    ASSERT_TRUE(m_favorites.ImportBookmarks(document, {}, &added));
    EXPECT_EQ(added, 0);
    EXPECT_EQ(Stored().size(), 3);
}

TEST_F(BookmarksTest, HugeIconDataUrisDoNotGetInTheWay)
{
    // Three icons of 409600 characters come to 1228800, above the 1048576 asserted below. Each one
    // stands between the address and the name, so the parser has to get past it to find the name.
    const QByteArray icon = "data:image/png;base64," + QByteArray(400 * 1024, 'A');
    QByteArray bytes = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n";
    for (int i = 0; i < 3; ++i)
        bytes += "<DT><A HREF=\"https://big" + QByteArray::number(i) + ".example.com/\" ICON=\"" + icon + "\">大图标 "
            + QByteArray::number(i) + "</A>\n";
    bytes += "</DL>\n";
    ASSERT_GT(bytes.size(), 1024 * 1024);
    const QVector<Row> rows = Import(Write("big.html", bytes));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[2], (Row { "大图标 2", "https://big2.example.com/", N }));
}

TEST_F(BookmarksTest, ProgressIsReportedAndCanStopTheImport)
{
    TBookmarkDocument document;
    // The addresses differ by index, as repeats would be skipped and the count would fall short of
    // 2500.
    for (int i = 0; i < 2500; ++i)
        document.anchors.push_back({ QString::number(i), QStringLiteral("http://p%1.example.com/").arg(i), N });
    QVector<QPair<int, int>> calls;
    ASSERT_TRUE(m_favorites.ImportBookmarks(document, [&](int done, int total) {
        calls.push_back({ done, total });
        return true;
    }));
    // Three calls mean at least one besides the first and the last. The check also keeps first()
    // and last() off an empty list.
    ASSERT_GE(calls.size(), 3);
    EXPECT_EQ(calls.first(), qMakePair(0, 2500));
    EXPECT_EQ(calls.last(), qMakePair(2500, 2500));
    EXPECT_EQ(Stored().size(), 2500);

    ASSERT_TRUE(m_db.Execute(QStringLiteral("DELETE FROM qb_fav")));
    int added = 0;
    // Lets the report at 0 pass and stops at the next one. Rows added by then stay in the table,
    // and the count must match them exactly.
    EXPECT_FALSE(m_favorites.ImportBookmarks(document, [](int done, int) { return done == 0; }, &added));
    EXPECT_GT(added, 0);
    EXPECT_LT(added, 2500);
    EXPECT_EQ(Stored().size(), added);
}

TEST_F(BookmarksTest, ExportWritesEscapedUtf8WithItsDeclaration)
{
    ASSERT_TRUE(m_favorites.Add("<b>粗体</b> & \"引号\"", "http://x.example.com/?a=1&b=\"2\"", 4));
    ASSERT_TRUE(m_favorites.Add("second", "http://y.example.com/", 2));
    const QString path = m_dir.path() + "/out.html";
    ASSERT_TRUE(m_favorites.ExportBookmarks(path));
    const QByteArray bytes = ReadAll(path);
    const QStringList lines = QString::fromUtf8(bytes).split("\r\n");
    // Thirteen line ends give fourteen pieces, the last one empty. The indexes below need them
    // all, so a wrong count ends the test here.
    ASSERT_EQ(lines.size(), 14) << bytes.toStdString();
    EXPECT_EQ(lines[0], "<!DOCTYPE NETSCAPE-Bookmark-file-1>");
    EXPECT_EQ(lines[4], "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">");
    EXPECT_EQ(lines[8], "<p>");
    // Added second but ranked 2, so it is written before the bookmark ranked 4.
    EXPECT_EQ(lines[9], "<DT><A HREF=\"http://y.example.com/\" FAV_POS=\"2\" >second</A>");
    EXPECT_EQ(lines[10],
        "<DT><A HREF=\"http://x.example.com/?a=1&amp;b=&quot;2&quot;\" FAV_POS=\"4\" >"
        "&lt;b&gt;粗体&lt;/b&gt; &amp; &quot;引号&quot;</A>");
    EXPECT_EQ(lines[11], "</DL>");
    EXPECT_EQ(lines[12], "</p>");
    EXPECT_EQ(lines[13], "");
    // Equal counts mean that no line feed stands without its carriage return.
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    // The list follows the database again after the export.
    EXPECT_EQ(m_favorites.List().size(), 2);

    ASSERT_TRUE(m_db.Execute(QStringLiteral("DELETE FROM qb_fav")));
    ASSERT_TRUE(m_favorites.ExportBookmarks(path));
    // Two bookmark lines fewer, 14 - 2 = 12: the frame around the list is written even for an
    // empty table.
    EXPECT_EQ(QString::fromUtf8(ReadAll(path)).split("\r\n").size(), 12);
}

TEST_F(BookmarksTest, ExportThenImportIntoAnEmptyStoreGivesEverythingBack)
{
    QVector<Row> original;
    // Rankings rise in list order because the export sorts by them and the rows are compared in
    // import order. Braces evaluate left to right, so the address gets the number before the
    // increment. The blank text is the last of three appended ones; after five tricky texts it
    // sits at 5 + 2 = 7, the index used further down, so a change in the length of TrickyTexts()
    // moves it.
    int ranking = 1;
    for (const QString& text : TrickyTexts() + QStringList { "<b>bold</b>", "a & b &amp; c", "  " })
        original.push_back({ text, "http://t.example.com/" + QString::number(ranking) + "?x=" + text + "&end", ranking++ });
    // Comes last, which holds only while kNewRanking sorts after the rankings above. Its
    // "&section" must come back as written and not as a section sign.
    original.push_back({ "unranked", "https://u.example.com/&section=1", N });
    for (const Row& row : original)
        ASSERT_TRUE(m_favorites.Add(row.name, row.url, row.ranking));
    const QString path = m_dir.path() + "/round.html";
    ASSERT_TRUE(m_favorites.ExportBookmarks(path));

    ASSERT_TRUE(m_db.Execute(QStringLiteral("DELETE FROM qb_fav")));
    QVector<Row> back = Import(path);
    // A name of blanks only comes back as its address, as every nameless bookmark does.
    original[7].name = original[7].url;
    EXPECT_EQ(back, original);
}

TEST_F(BookmarksTest, ExportNeverWritesThroughASymbolicLink)
{
    // The target is read back too, since a false return alone would not prove that it was left
    // untouched. The last call covers a folder that does not exist.
    const QString target = Write("victim.txt", "keep me");
    const QString link = m_dir.path() + "/link.html";
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_FALSE(m_favorites.ExportBookmarks(link));
    EXPECT_EQ(ReadAll(target), "keep me");
    EXPECT_FALSE(m_favorites.ExportBookmarks(m_dir.path() + "/no-such-folder/out.html"));
}

TEST_F(BookmarksTest, UnreadableFileFails)
{
    TBookmarkDocument document;
    EXPECT_FALSE(LoadBookmarkFile(m_dir.path() + "/missing.html", &document));
}

} // namespace
