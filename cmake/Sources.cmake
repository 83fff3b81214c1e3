# Which sources belong to which library is decided by folder, so that adding a file never
# needs an edit here: window code lives in folders named "ui", and the two engine adapters
# in src/browser/chromium and src/browser/ie. Everything else under src/ is core. The
# programs' main.cpp files are linked into their executables only.
function(qb_is_ui_path path out)
  if(path MATCHES "/ui/" OR path MATCHES "/browser/chromium/" OR path MATCHES "/browser/ie/")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

function(qb_collect_sources out kind)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h)
  set(result "")
  foreach(f ${all})
    get_filename_component(name ${f} NAME)
    if(name STREQUAL "main.cpp")
      continue()
    endif()
    qb_is_ui_path(${f} ui)
    if((kind STREQUAL "UI" AND ui) OR (kind STREQUAL "CORE" AND NOT ui))
      list(APPEND result ${f})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
