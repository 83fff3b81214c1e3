#pragma once

#include "browser/EngineKind.h"

#include <QString>

#include <memory>

// What an engine keeps of the user's browsing on its own (HTTP cache, cookies, visited
// links), cleared through the engine's API while it runs; never by removing its files.
// Every call runs on the interface thread and returns at once; the engine finishes the work
// before it serves its next request.
class TEngineStores {
public:
    virtual ~TEngineStores() = default;

    virtual QString Name() const = 0;
    // Cached responses and pictures.
    virtual void ClearCache() = 0;
    // Every cookie, session cookies of the running pages included.
    virtual void ClearCookies() = 0;
    // The memory of visited addresses that colours links.
    virtual void ClearVisitedLinks() = 0;
};

// The stores of the engine's kind, for windows that must not name an engine.
std::unique_ptr<TEngineStores> CreateEngineStores(EngineKind engine);
