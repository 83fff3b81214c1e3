#include "history/ui/ClearOnExit.h"

#include "browser/ui/EngineStores.h"
#include "common/Paths.h"
#include "storage/Config.h"

#include <chrono>
#include <future>
#include <thread>

TClearItems ExitClearItems()
{
    TClearItems items;
    items.cookies = false;
    return items;
}

bool ClearTracesOnExit(THistory& history, TPageLog& pageLog, TDownloadQueue* downloads, const TConfig& config,
                       const QList<TEngineStores*>& engines, int budgetMs)
{
    if (!config.ClearOnExit)
        return true;
    const TClearItems items = ExitClearItems();
    // The engines take the requests at once and finish them on their own threads.
    for (TEngineStores* engine : engines) {
        engine->ClearVisitedLinks();
        engine->ClearCache();
    }
    auto stop = std::make_shared<std::atomic<bool>>(false);
    auto traces = std::make_shared<TClearTraces>(history, pageLog, downloads, UserDataDir, TClearTraces::Hooks {});
    std::packaged_task<bool()> task([traces, items, stop] { return traces->Run(items, *stop); });
    std::future<bool> result = task.get_future();
    std::thread worker(std::move(task));
    if (result.wait_for(std::chrono::milliseconds(budgetMs)) != std::future_status::ready)
        *stop = true;
    // After a stop the worker ends before its next file or step.
    worker.join();
    return result.get();
}
