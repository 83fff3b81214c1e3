#pragma once

#include "browser/ui/EngineStores.h"

#include <memory>

// The Chromium engine's stores: the profile every tab uses.
std::unique_ptr<TEngineStores> CreateChromiumStores();
