#pragma once

#include <QCoreApplication>

// Core tests that need posted events delivered: one QCoreApplication for the process,
// created on first use on the calling (main) thread.
void EnsureCoreApp();
