/*
 * Keeps the contexts of recent downloads in memory under their DownloadKey; one mutex guards
 * storing and lookup, which hands out a copy.
 */
#include "download/DownloadContext.h"

#include "download/DownloadKey.h"

#include <QHash>
#include <QStringList>

#include <mutex>

namespace {

// Enough for every download a user starts in a session; the oldest go first.
constexpr int kMaxContexts = 200;

// Each key in byKey stands exactly once in order, oldest first, so both must change together under
// the lock.
struct TContexts {
    std::mutex lock;
    QHash<QString, TDownloadContext> byKey;
    QStringList order;
};

TContexts& Contexts()
{
    static TContexts contexts;
    return contexts;
}

} // namespace

void RememberDownloadContext(const QString& url, const TDownloadContext& context)
{
    TContexts& contexts = Contexts();
    const QString key = DownloadKey(url);
    std::lock_guard<std::mutex> guard(contexts.lock);
    // Storing a key again makes it the newest instead of listing it twice.
    contexts.order.removeOne(key);
    contexts.order.append(key);
    contexts.byKey.insert(key, context);
    while (contexts.order.size() > kMaxContexts)
        contexts.byKey.remove(contexts.order.takeFirst());
}

TDownloadContext DownloadContextOf(const QString& url)
{
    TContexts& contexts = Contexts();
    std::lock_guard<std::mutex> guard(contexts.lock);
    // An address without an entry gives a default-constructed context.
    return contexts.byKey.value(DownloadKey(url));
}
