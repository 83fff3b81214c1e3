# Fails the build when a core source (stores, workers, rules, helpers) includes a widget,
# GUI or engine header. Run as: cmake -DSRC=<src folder> -P CheckCoreIncludes.cmake
include(${CMAKE_CURRENT_LIST_DIR}/Sources.cmake)
file(GLOB_RECURSE files ${SRC}/*.cpp ${SRC}/*.h)
set(bad "")
foreach(f ${files})
  qb_is_ui_path(${f} ui)
  get_filename_component(name ${f} NAME)
  if(ui OR name STREQUAL "main.cpp")
    continue()
  endif()
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(l ${lines})
    if(l MATCHES "<(QtWidgets|QtGui|QtWebEngine[A-Za-z]*|QtWebKit[A-Za-z]*|QtMultimedia[A-Za-z]*|QtX11Extras|QtPrintSupport)/"
       OR l MATCHES "<Q(Widget|Application|MainWindow|Dialog|Image|Pixmap|Painter|Icon|Color|Font|Screen|Window|WebEngine[A-Za-z]*|Web(View|Page|Frame|Element|Settings)|SoundEffect|X11Info|Printer|MessageBox|FileDialog|Clipboard|GuiApplication|Label|PushButton)[>.]"
       OR l MATCHES "<X11/")
      list(APPEND bad "${f}: ${l}")
    endif()
  endforeach()
endforeach()
if(bad)
  string(REPLACE ";" "\n" text "${bad}")
  message(FATAL_ERROR "Core sources must not include window or engine headers:\n${text}")
endif()
