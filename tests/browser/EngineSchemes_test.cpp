/*
 * Checks, without regard to case, which address schemes the engines handle themselves and which
 * they do not, an empty scheme being among the latter.
 */
#include "browser/EngineSchemes.h"

#include <gtest/gtest.h>

TEST(EngineSchemes, WebAndLocalSchemesStayInTheEnginesAndOthersGoToTheDesktop)
{
    for (const char* scheme : { "http", "HTTPS", "file", "about", "data", "blob", "javascript", "view-source", "local" })
        EXPECT_TRUE(IsEngineScheme(QString::fromLatin1(scheme))) << scheme;
    for (const char* scheme : { "mailto", "tel", "steam", "ms-settings", "vscode", "" })
        EXPECT_FALSE(IsEngineScheme(QString::fromLatin1(scheme))) << scheme;
}
