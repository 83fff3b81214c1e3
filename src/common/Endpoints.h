#pragma once

#include <QString>

// The outside addresses the programs talk to, in one place. Each can be replaced through an
// environment variable (self-hosting, tests against a local server); a root always ends
// with "/".

// The service site: home and navigation page, service pages and the JSON API.
// QUORVANE_SERVICE_ROOT, default "http://www.quorvane.cn/".
QString ServiceRoot();
// The update server; the manifest is "ver.html" at its root.
// QUORVANE_UPDATE_ROOT, default "http://update.quorvane.cn/".
QString UpdateRoot();
// The translation API; requests append "openapi.do?...".
// QUORVANE_TRANSLATE_ROOT, default "http://fanyi.youdao.com/".
QString TranslateRoot();

// The built-in home address: ServiceRoot() + "123.html".
QString HomePageUrl();
// ServiceRoot() + "tieba.html".
QString TiebaUrl();

// Search engines in the order of the engine choice.
enum SearchEngine { Search360 = 0, SearchGoogle = 1, SearchBing = 2, SearchBaidu = 3 };

// The engine's host without a scheme, e.g. "www.baidu.com"; QUORVANE_SEARCH_HOST_360,
// _GOOGLE, _BING, _BAIDU replace them. Empty for an unknown engine.
QString SearchHost(int engine);
