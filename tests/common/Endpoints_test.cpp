/*
 * Checks the built-in service addresses and the environment variables that replace them. Both
 * tests set the variables first, then call the functions.
 */
#include "common/Endpoints.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

namespace {

TEST(Endpoints, BuiltInAddresses)
{
    // An empty value counts as not set.
    ScopedEnv service("QUORVANE_SERVICE_ROOT", "");
    EXPECT_EQ(ServiceRoot(), "http://www.quorvane.cn/");
    EXPECT_EQ(HomePageUrl(), "http://www.quorvane.cn/123.html");
    EXPECT_EQ(TiebaUrl(), "http://www.quorvane.cn/tieba.html");
    const char* hosts[] = { "www.so.com", "www.google.com", "cn.bing.com", "www.baidu.com" };
    for (int engine = 0; engine < 4; ++engine)
        EXPECT_EQ(SearchHost(engine), hosts[engine]);
    // An index past the four engines gives an empty host.
    EXPECT_EQ(SearchHost(4), "");
}

TEST(Endpoints, EnvironmentReplacesThem)
{
    // A root without a final slash gets one, so page names can be appended; "/u/" below stays as
    // it is.
    ScopedEnv service("QUORVANE_SERVICE_ROOT", "http://127.0.0.1:8123");
    ScopedEnv update("QUORVANE_UPDATE_ROOT", "http://127.0.0.1:8124/u/");
    ScopedEnv translate("QUORVANE_TRANSLATE_ROOT", "http://127.0.0.1:8125/t");
    ScopedEnv baidu("QUORVANE_SEARCH_HOST_BAIDU", "127.0.0.1:8126");
    EXPECT_EQ(ServiceRoot(), "http://127.0.0.1:8123/");
    EXPECT_EQ(HomePageUrl(), "http://127.0.0.1:8123/123.html");
    EXPECT_EQ(UpdateRoot(), "http://127.0.0.1:8124/u/");
    EXPECT_EQ(TranslateRoot(), "http://127.0.0.1:8125/t/");
    EXPECT_EQ(SearchHost(SearchBaidu), "127.0.0.1:8126");
    EXPECT_EQ(SearchHost(SearchBing), "cn.bing.com");
}

} // namespace
