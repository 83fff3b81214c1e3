#pragma once

#include <QString>

#include <atomic>

// Services of the IE engine's original platform that have nothing to act on here. They stay
// callable so that callers read the same everywhere.

// WebKit always renders in standards mode; there is no emulation value to set.
void SetIeEmulation(const QString& executableName);

// WebKit reports script errors to the page's console and never opens dialogs of its own.
void CloseScriptErrorWindows();

// There is no system URL cache; the engines' own caches and cookie stores are cleared with
// the engines.
void ClearUrlCache(const QString& filter, bool cookies, const std::atomic<bool>* stop = nullptr);
