/*
 * Builds the addresses from environment variables with built-in fallbacks, reading the variables
 * anew at each call.
 */
#include "common/Endpoints.h"

namespace {

QString FromEnvironment(const char* variable, const char* fallback)
{
    // Trimming comes before the test, so a variable holding only blanks counts as unset.
    const QString value = qEnvironmentVariable(variable).trimmed();
    return value.isEmpty() ? QString::fromUtf8(fallback) : value;
}

QString Root(const char* variable, const char* fallback)
{
    QString root = FromEnvironment(variable, fallback);
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return root;
}

} // namespace

QString ServiceRoot()
{
    return Root("QUORVANE_SERVICE_ROOT", "http://www.quorvane.cn/");
}

QString UpdateRoot()
{
    return Root("QUORVANE_UPDATE_ROOT", "http://update.quorvane.cn/");
}

QString TranslateRoot()
{
    return Root("QUORVANE_TRANSLATE_ROOT", "http://fanyi.youdao.com/");
}

QString HomePageUrl()
{
    return ServiceRoot() + QStringLiteral("123.html");
}

QString TiebaUrl()
{
    return ServiceRoot() + QStringLiteral("tieba.html");
}

QString SearchHost(int engine)
{
    // Hosts bypass Root because they must stay bare, with no slash added.
    switch (engine) {
    case Search360: return FromEnvironment("QUORVANE_SEARCH_HOST_360", "www.so.com");
    case SearchGoogle: return FromEnvironment("QUORVANE_SEARCH_HOST_GOOGLE", "www.google.com");
    case SearchBing: return FromEnvironment("QUORVANE_SEARCH_HOST_BING", "cn.bing.com");
    case SearchBaidu: return FromEnvironment("QUORVANE_SEARCH_HOST_BAIDU", "www.baidu.com");
    default: return {};
    }
}
