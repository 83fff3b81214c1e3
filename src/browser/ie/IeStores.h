#pragma once

#include "browser/ui/EngineStores.h"

#include <memory>

// The IE engine's stores: the disk cache and cookie jar of its one network access, and
// WebKit's memory caches.
std::unique_ptr<TEngineStores> CreateIeStores();
