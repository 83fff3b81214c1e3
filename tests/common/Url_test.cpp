/*
 * Runs the address helpers over tables of inputs and expected strings. ExpectAll serves the
 * helpers that take one string, while ExtractFaviconUrl also needs the page address and has its
 * own loop. The tables include inputs without a scheme or a path, and so fix what callers get for
 * incomplete addresses too.
 */
#include "common/Url.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* input;
    const char* expected;
};

// The helper is a plain function pointer, so a function with a further parameter does not fit,
// even if that parameter has a default.
void ExpectAll(QString (*helper)(const QString&), std::initializer_list<Case> cases)
{
    for (const Case& c : cases)
        EXPECT_EQ(helper(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
}

TEST(UrlHost, KeepsCaseAndPort)
{
    ExpectAll(UrlHost, {
        { "HTTPS://Host.Example:8080/a", "Host.Example:8080" },
        { "http://www.example.com/a/b.html", "www.example.com" },
        { "  http://Example.com/x  ", "Example.com" },
        { "http://host.example", "host.example" },
        { "www.example.com/path", "www.example.com" },
        { "about:blank", "about:blank" },
        { "ftp://files.example/x", "ftp:" },
        { "http://user@Host.example/", "user@Host.example" },
        { "", "" },
    });
}

TEST(UrlDirectory, FolderOfThePage)
{
    ExpectAll(UrlDirectory, {
        { "http://host.example/b/c.html?x=1", "http://host.example/b/" },
        { "http://host.example", "http://" },
        { "http://host.example/a/b.html#frag/x", "http://host.example/a/" },
        { "http://host.example/a/?q=/x/y", "http://host.example/a/" },
        { "http://host.example/a\\b\\c.html", "http://host.example/a/b/" },
        { "about:blank", "about:" },
        { "page.html", "" },
    });
}

TEST(SiteRoot, LowerCasedUpToTheFirstSlashAfterTheHost)
{
    // Without a scheme, a host with no slash after it gives an empty string; with a scheme, the
    // slash is added.
    ExpectAll(SiteRoot, {
        { "HTTP://Host.Example.com/x/y", "http://host.example.com/" },
        { "https://Secure.Example/a/b?c", "https://secure.example/" },
        { "www.Example.com/a/b", "www.example.com/" },
        { "www.example.com", "" },
        // Left open by the rules: the root of a bare host is the host with "/".
        { "http://host.example", "http://host.example/" },
        { "https://host.example", "https://host.example/" },
    });
}

TEST(MainDomain, RegistrableDomain)
{
    // The rows fit a scan from the right that passes over known suffix labels and stops at the
    // first other one. For example.com.cn it passes cn and com and stops at example. In
    // a.b.example.jp it stops at jp at once, and a port stays attached, so com:8080 is not taken
    // for a suffix.
    ExpectAll(MainDomain, {
        { "http://news.example.com/s?q=1", "example.com" },
        { "news.example.com.cn", "example.com.cn" },
        { "a.b.example.jp", "jp" },
        { "localhost", "localhost" },
        { "host.example.com:8080", "com:8080" },
        { "example.com", "example.com" },
        { "192.0.2.1", "1" },
        { "HTTPS://WWW.Example.Gov.CN/index", "example.gov.cn" },
        { "http://www.site.zj.cn/", "site.zj.cn" },
        { "http://a.b.example.cn", "example.cn" },
        { "http://shop.example.info/", "example.info" },
        { "http://x.example.tv/", "example.tv" },
        { "http://www.mo.cn/", "www.mo.cn" },
    });
}

TEST(ExtractFaviconUrl, Forms)
{
    // The page lies in a subfolder, so /f.ico, resolved from the host, and f.ico, resolved from
    // /a/, give different results.
    const QString page = QStringLiteral("http://host.example/a/b.html");
    // The rel value must be "shortcut icon", in any case, in either kind of quotes and before or
    // after href. An address starting with // takes the page's scheme, a trailing blank is
    // dropped, and the letter case of the path is kept. An href without its closing quote gives
    // nothing, and the first of two links wins.
    const struct {
        const char* html;
        const char* expected;
    } cases[] = {
        { "<link rel=\"shortcut icon\" href=\"http://cdn.example/i.ico\">", "http://cdn.example/i.ico" },
        { "<LINK REL='Shortcut Icon' HREF='/f.ico' type='image/x-icon'>", "http://host.example/f.ico" },
        { "<link href=\"//cdn.example/x.ico\" rel=\"shortcut icon\">", "http://cdn.example/x.ico" },
        { "<link rel=\"shortcut icon\" href=\"/f.ico\">", "http://host.example/f.ico" },
        { "<link rel=\"shortcut icon\" href=\"f.ico\">", "http://host.example/a/f.ico" },
        { "<link rel=\"shortcut icon\" href=\"Img/F.ICO \">", "http://host.example/a/Img/F.ICO" },
        { "<link rel=\"icon\" href=\"/f.ico\">", "" },
        { "<link rel=\"shortcut icon\">", "" },
        { "<link rel=\"shortcut icon\" href=\"/f.ico>", "" },
        { "", "" },
        { "<link rel=\"shortcut icon\" href=\"/one.ico\"><link rel=\"shortcut icon\" href=\"/two.ico\">",
          "http://host.example/one.ico" },
        { "<head><title>标题</title><link rel=\"shortcut icon\" href=\"/图.ico\"></head>", "http://host.example/图.ico" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtractFaviconUrl(page, QString::fromUtf8(c.html)), QString::fromUtf8(c.expected)) << c.html;
}

} // namespace
