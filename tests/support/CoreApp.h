#pragma once

#include <QCoreApplication>

#include <functional>

// Core tests that need posted events delivered: one QCoreApplication for the process,
// created on first use on the calling (main) thread.
void EnsureCoreApp();

// Delivers posted events until the condition holds or timeoutMs passes; the condition's
// last value.
bool ProcessEventsUntil(const std::function<bool()>& condition, int timeoutMs);

// Delivers posted events for about ms milliseconds.
void ProcessEventsFor(int ms);
