# Which sources belong to which library is decided by folder, so that adding a file never
# needs an edit here: window code lives in folders named "ui", and the two engine adapters
# in src/browser/chromium and src/browser/ie. Everything else under src/ is core. The
# programs' main.cpp files are linked into their executables only.

# The one file outside the adapters that names both engines: it picks the adapter that
# makes a tab's view.
set(QB_VIEW_FACTORY browser/ui/TabViewFactory.cpp)

function(qb_is_engine_path path out)
  if(path MATCHES "/browser/chromium/" OR path MATCHES "/browser/ie/")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

function(qb_is_ui_path path out)
  qb_is_engine_path(${path} engine)
  if(engine OR path MATCHES "/ui/")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

function(qb_all_sources out)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h)
  set(result "")
  foreach(f ${all})
    get_filename_component(name ${f} NAME)
    if(NOT name STREQUAL "main.cpp")
      list(APPEND result ${f})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(qb_collect_sources out kind)
  qb_all_sources(all)
  set(result "")
  foreach(f ${all})
    qb_is_ui_path(${f} ui)
    if((kind STREQUAL "UI" AND ui) OR (kind STREQUAL "CORE" AND NOT ui))
      list(APPEND result ${f})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# The windows, grouped by the folder that holds their "ui" folder (favorites/ui ->
# "favorites", browser/ui -> "browser"): sets QB_WINDOW_AREAS and QB_WINDOW_SOURCES_<area>
# in the caller. The engine adapters and the view factory are not windows.
function(qb_collect_windows)
  qb_all_sources(all)
  set(areas "")
  foreach(f ${all})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/src ${f})
    qb_is_engine_path("/${rel}" engine)
    qb_is_ui_path("/${rel}" ui)
    if(engine OR NOT ui OR rel STREQUAL QB_VIEW_FACTORY)
      continue()
    endif()
    string(REGEX REPLACE "(^|/)ui/.*$" "" area "${rel}")
    string(REPLACE "/" "_" area "${area}")
    if(area STREQUAL "")
      set(area src)
    endif()
    list(APPEND areas ${area})
    list(APPEND sources_${area} ${f})
  endforeach()
  list(REMOVE_DUPLICATES areas)
  foreach(area ${areas})
    set(QB_WINDOW_SOURCES_${area} ${sources_${area}} PARENT_SCOPE)
  endforeach()
  set(QB_WINDOW_AREAS ${areas} PARENT_SCOPE)
endfunction()

# The sources of one engine adapter: "chromium" or "ie".
function(qb_collect_engine out engine)
  file(GLOB_RECURSE result CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/browser/${engine}/*.cpp
    ${CMAKE_SOURCE_DIR}/src/browser/${engine}/*.h)
  set(${out} ${result} PARENT_SCOPE)
endfunction()
