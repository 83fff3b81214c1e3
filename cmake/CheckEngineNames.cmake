# Fails the build when a source outside the two engine adapters (src/browser/chromium,
# src/browser/ie) and the view factory includes an engine header or names an engine class:
# the windows reach a page only through the tab-view interface, so that each engine stays
# replaceable and a window links neither. Run as: cmake -DSRC=<src folder> -P CheckEngineNames.cmake
cmake_minimum_required(VERSION 3.18)
include(${CMAKE_CURRENT_LIST_DIR}/Sources.cmake)

# Files that name an engine although they are neither adapter nor factory; keep it empty.
set(allowed)

file(GLOB_RECURSE files ${SRC}/*.cpp ${SRC}/*.h)
set(bad "")
foreach(f ${files})
  file(RELATIVE_PATH rel ${SRC} ${f})
  qb_is_engine_path("/${rel}" engine)
  if(engine OR rel STREQUAL QB_VIEW_FACTORY OR rel IN_LIST allowed)
    continue()
  endif()
  file(STRINGS ${f} lines)
  foreach(l ${lines})
    if(l MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"](QWebEngine|QtWebEngine[A-Za-z]*/|QtWebKit[A-Za-z]*/|QWeb(View|Page|Frame|Settings|Element|History|Inspector)[>.]|browser/(chromium|ie)/)")
      list(APPEND bad "${rel}: ${l}")
      continue()
    endif()
    # A name in a comment is no dependency.
    string(REGEX REPLACE "//.*$" "" code "${l}")
    if(code MATCHES "(^|[^A-Za-z0-9_])(ChromiumTabView|IeTabView|QWebEngine[A-Za-z0-9_]*|QWeb(View|Page|Frame|Settings|Element|History|Inspector))([^A-Za-z0-9_]|$)")
      list(APPEND bad "${rel}: ${l}")
    endif()
  endforeach()
endforeach()
if(bad)
  string(REPLACE ";" "\n" text "${bad}")
  message(FATAL_ERROR "Only the engine adapters and the view factory may name an engine:\n${text}")
endif()
