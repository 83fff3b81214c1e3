/*
 * Checks the search address built from engine, host and text: the host is put in front as given,
 * followed by the engine's path and the encoded text.
 */
#include "browser/SearchUrl.h"

#include <gtest/gtest.h>

namespace {

TEST(SearchUrlTest, BaiduWithChineseSpaceAndLetter)
{
    // Each UTF-8 byte outside the kept set becomes a lower-case %xx, so 中 gives %e4%b8%ad, and a
    // space becomes a plus.
    EXPECT_EQ(BuildSearchUrl(TSearchEngine::Baidu, "www.baidu.com", QStringLiteral("中文 a")),
        "www.baidu.com/s?ie=utf-8&f=8&rsv_bp=0&rsv_idx=1&tn=baidu&wd=%e4%b8%ad%e6%96%87+a");
}

TEST(SearchUrlTest, EncodingKeepsOnlyTheSafeCharacters)
{
    struct Case {
        const char* text;
        const char* encoded;
    };
    // A real plus has to become %2b, since a bare one stands for a space. The emoji's four UTF-8
    // bytes are encoded one by one.
    const Case cases[] = {
        { "AZaz09", "AZaz09" },
        { "!$'()*-.@_", "!$'()*-.@_" },
        { "a b  c", "a+b++c" },
        { "a+b&c=d#e?f/g", "a%2bb%26c%3dd%23e%3ff%2fg" },
        { "~%\"<>", "%7e%25%22%3c%3e" },
        { "\xF0\x9F\x98\x80", "%f0%9f%98%80" },
        { "", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncodeSearchText(QString::fromUtf8(c.text)), c.encoded) << c.text;
}

TEST(SearchUrlTest, EachEngineHasItsPath)
{
    struct Case {
        TSearchEngine engine;
        const char* url;
    };
    const Case cases[] = {
        { TSearchEngine::So360, "h/s?ie=utf-8&shb=1&src=360sou_newhome&q=x+y" },
        { TSearchEngine::Google, "h/search?q=x+y" },
        { TSearchEngine::Bing, "h/search?q=x+y" },
        { TSearchEngine::Baidu, "h/s?ie=utf-8&f=8&rsv_bp=0&rsv_idx=1&tn=baidu&wd=x+y" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildSearchUrl(c.engine, "h", "x y"), c.url);
    EXPECT_EQ(BuildSearchUrl(TSearchEngine::Google, "h", ""), "h/search?q=");
}

} // namespace
