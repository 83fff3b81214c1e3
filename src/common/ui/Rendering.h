#pragma once

// How the windows draw, chosen before QApplication exists. When the engine is told to run
// without the GPU (--disable-gpu in QTWEBENGINE_CHROMIUM_FLAGS or on the command line, as
// on virtual displays and remote sessions) it draws its pages on the CPU, so the windows
// need no OpenGL either: Qt Quick's scene graph renders in software and no OpenGL context
// (with a software rasteriser's libraries behind it) is set up. Otherwise OpenGL contexts
// are shared, as the engine needs. An explicit QT_XCB_GL_INTEGRATION is left alone.
// True when software rendering was chosen.
bool ChooseRendering(int argc, char** argv);
