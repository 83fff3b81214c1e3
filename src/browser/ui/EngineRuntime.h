#pragma once

// Process-wide set-up of the page engines (the Chromium engine's is the one that needs
// any), built with its adapter. The header names no engine class: main() includes it.

#include <QByteArray>
#include <QString>

// Before QApplication exists: registers the "local" scheme, adds the engine's switches
// (locale, no sandbox as root) and opens the remote debugging port on 127.0.0.1 only when
// the user started the browser with --remote-debugging-port=N. With the GPU on, OpenGL
// contexts are shared; with --disable-gpu (engine switches or command line) the window
// renders in software and sets up no OpenGL at all.
void InitEngineRuntime(int argc = 0, char** argv = nullptr);

// The engine's remote debugging setting for this command line: "127.0.0.1:N" for an
// explicit --remote-debugging-port=N (1..65535), else empty (off).
QByteArray RemoteDebuggingSetting(int argc, char** argv);

// After QApplication exists: the default profile's cache and storage under appDir
// ("cache/"), the zh-CN Accept-Language on every request and the routing of the engine's
// downloads to the views. Later calls do nothing; CreateTabView calls it with the program
// folder when the program has not.
void ConfigureEngineProfile(const QString& appDir);
bool EngineProfileConfigured();

// Whether the engine's helper program and its resources are installed. On failure error
// holds a text to print before any window is created.
bool CheckEngineInstallation(QString* error);

// The engine starts its sub-processes (renderer, GPU, utility) with a "--type=" switch.
bool IsEngineSubprocess(int argc, char** argv);
// Replaces this process by the engine's own helper with the same arguments; returns only
// when that fails (the exit code to use).
int RunEngineSubprocess(int argc, char** argv);
