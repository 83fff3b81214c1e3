# How the sources are compiled and linked: choices that make a build and, above all, a
# rebuild quick without changing what the programs do.

# Objects go into the programs and into the tests' shared libraries alike.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
# A test that links a shared library need not be linked again when only the library changed.
set(CMAKE_LINK_DEPENDS_NO_SHARED ON)

# The fastest linker the machine has: the programs link Qt's large libraries, and the tests
# link many executables.
option(QB_FAST_LINKER "Link with mold or lld when the machine has one" ON)
if(QB_FAST_LINKER)
  find_program(QB_MOLD mold)
  find_program(QB_LLD ld.lld)
  if(QB_MOLD)
    add_link_options(-fuse-ld=mold)
  elseif(QB_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# Debug information: "lines" (backtraces and debuggers show functions, files and lines)
# takes a third less compile time than "full" (types and variables too). RelWithDebInfo
# builds, the everyday ones, default to lines; Debug builds to full.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(QB_DEBUG_INFO_DEFAULT full)
else()
  set(QB_DEBUG_INFO_DEFAULT lines)
endif()
set(QB_DEBUG_INFO "${QB_DEBUG_INFO_DEFAULT}" CACHE STRING "Debug information: lines or full")
set_property(CACHE QB_DEBUG_INFO PROPERTY STRINGS lines full)
if(QB_DEBUG_INFO STREQUAL "lines")
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
  set(CMAKE_CXX_FLAGS_DEBUG "-g1")
endif()

# Precompiled headers: the Qt and standard headers that nearly every unit of a group
# includes. Each group compiles its header once; the tests reuse the groups' headers.
option(QB_PCH "Precompile the common Qt and standard headers" ON)
set(QB_PCH_CORE <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QObject> <QString>
  <QStringList> <QUrl> <QVariant> <QVector> <algorithm> <atomic> <functional> <memory> <mutex> <string>
  <vector>)
set(QB_PCH_WINDOWS ${QB_PCH_CORE} <QAction> <QApplication> <QDialog> <QEvent> <QHBoxLayout> <QIcon> <QImage>
  <QKeyEvent> <QLabel> <QLineEdit> <QMenu> <QMouseEvent> <QPainter> <QPixmap> <QPointer> <QPushButton> <QTimer>
  <QToolButton> <QVBoxLayout> <QWidget>)
set(QB_PCH_ENGINES ${QB_PCH_WINDOWS} <QWebEnginePage> <QWebEngineProfile> <QWebEngineView> <QWebFrame> <QWebPage>
  <QWebView>)
set(QB_PCH_TESTS_CORE ${QB_PCH_CORE} <QCoreApplication> <QTemporaryDir> <gtest/gtest.h>)
set(QB_PCH_TESTS_WINDOWS ${QB_PCH_WINDOWS} <QCoreApplication> <QTemporaryDir> <gtest/gtest.h>)

# qb_precompile(target SET): the target compiles the headers of QB_PCH_<SET>, or reuses them
# from the first target that did with the same compile settings (the same link interface).
function(qb_precompile target set)
  if(NOT QB_PCH)
    return()
  endif()
  get_property(owner GLOBAL PROPERTY QB_PCH_OWNER_${set})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE ${QB_PCH_${set}})
    set_property(GLOBAL PROPERTY QB_PCH_OWNER_${set} ${target})
  endif()
endfunction()

# Unity builds: an object group compiles its sources in batches, one unit a batch, which
# saves what the batch's files would otherwise each repeat (headers, inline code). A batch
# could hide a source that forgets an include, so every source is also checked on its own
# (qb_check_includes). Files that include the X11 headers stay out of the batches: their
# macros (Status, Bool, None) break the Qt headers that follow them.
option(QB_UNITY "Compile the program's sources in batches" ON)
set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
add_custom_target(qb_check_includes ALL)
function(qb_unity target)
  if(NOT QB_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON)
  get_target_property(sources ${target} SOURCES)
  foreach(f ${sources})
    if(f MATCHES "\\.cpp$" AND EXISTS ${f})
      file(STRINGS ${f} x11 REGEX "#[ \t]*include[ \t]*<(X11/|QX11Info)")
      if(x11)
        set_source_files_properties(${f} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endif()
  endforeach()
endfunction()

# qb_check_includes(target SET iface): compiles each source of the target on its own for its syntax
# only, with the target's settings and precompiled headers, so that a source that relies on
# an include of another file of its batch fails the build. Nothing is generated: a wrapper
# stands in for the object file, and the compiler's dependency file makes a source checked
# again only when it or one of its headers changed.
function(qb_check_includes target set iface)
  if(NOT QB_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  set(cpp "")
  foreach(f ${sources})
    if(f MATCHES "\\.cpp$")
      list(APPEND cpp ${f})
    endif()
  endforeach()
  add_library(${target}_includes OBJECT ${cpp})
  target_link_libraries(${target}_includes PRIVATE ${iface})
  set_target_properties(${target}_includes PROPERTIES AUTOMOC OFF UNITY_BUILD OFF
    CXX_COMPILER_LAUNCHER ${CMAKE_SOURCE_DIR}/cmake/syntax-only.sh)
  qb_precompile(${target}_includes ${set})
  add_dependencies(qb_check_includes ${target}_includes)
endfunction()
