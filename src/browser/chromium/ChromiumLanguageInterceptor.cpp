/*
 * Sets the Accept-Language header of each request it is handed.
 */
#include "browser/chromium/ChromiumLanguageInterceptor.h"

void ChromiumLanguageInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    info.setHttpHeader("Accept-Language", "zh-CN");
}
