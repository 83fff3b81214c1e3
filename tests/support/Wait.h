#pragma once

#include <functional>

// The one wait of every test: delivers events (and the deletions a closed window leaves)
// until the condition holds; false when timeoutMs passed first.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 30000);

// Delivers what is pending (posted events, deferred deletions) without waiting for more.
void DeliverPending();
