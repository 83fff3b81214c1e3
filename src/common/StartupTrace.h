#pragma once

// A trace of the start-up for the benchmarks: with QUORVANE_STARTUP_TRACE=<file> every
// phase is kept with the milliseconds since the process began, and the list is written to
// the file when WriteStartupTrace is called (once the first page has loaded). Without the
// variable both do nothing.
void TraceStartup(const char* phase);
void WriteStartupTrace();
