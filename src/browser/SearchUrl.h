#pragma once

#include <QString>

// The four search engines of the search box, in the order of the engine menu's numbers.
enum class TSearchEngine { So360 = 0, Google = 1, Bing = 2, Baidu = 3 };

// The search text as UTF-8, with A-Z, a-z, 0-9 and ! $ ' ( ) * - . @ _ kept, a space as "+"
// and every other byte as "%" and two lower-case hex digits.
QString EncodeSearchText(const QString& text);

// The path and query that come before the encoded text.
QString SearchQueryPath(TSearchEngine engine);

// The search address: the engine's host (as given, normally without a scheme), its path and
// query, and the encoded text. An empty text still gives the engine's address.
QString BuildSearchUrl(TSearchEngine engine, const QString& host, const QString& text);
