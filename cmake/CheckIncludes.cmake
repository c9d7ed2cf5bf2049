# kv_forbid_includes(ROOT <dir> FILES <file>... FORBID <regex>... [WHAT <text>])
# Fails the configuration when one of FILES (paths relative to ROOT) reaches, through any chain of
# quoted #include lines, a header whose path matches one of the FORBID regular expressions, and names
# the chain after WHAT. Conditional includes count as well: what a file names, it may pull in.
#
# kv_pages_see_no_window(ROOT <dir> [FILES <file>...])
# The same for the main window's pages (every file of app/pages/, or FILES) and the window's own
# headers: those of app/ itself (the shell, its dialogs and parts) and app/link/. A page reaches the
# window through its page context only.
#
# kv_dialogs_see_no_window(ROOT <dir> [FILES <file>...])
# The same for the dialogs (every app/F*.h and app/F*.cpp but the shell's own app/FMain*, or FILES) and
# the main window: app/FMain.h, its link side (app/link/) and the pages. A dialog reaches the window
# through its dialog context only.
#
# Also a script, for the checks' own tests:
#   cmake -DROOT=<dir> -DFILES=<a|b> -DFORBID=<re|re> -P CheckIncludes.cmake
#   cmake -DROOT=<dir> -DCHECK=pages|dialogs [-DFILES=<a|b>] -P CheckIncludes.cmake
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()
function(kv_include_target from inc root out)
  get_filename_component(here ${from} DIRECTORY)
  foreach(candidate ${inc} ${here}/${inc})
    if(EXISTS ${root}/${candidate} AND NOT IS_DIRECTORY ${root}/${candidate})
      file(RELATIVE_PATH resolved ${root} ${root}/${candidate})
      set(${out} ${resolved} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

function(kv_forbid_includes)
  cmake_parse_arguments(A "" "ROOT;WHAT" "FILES;FORBID" ${ARGN})
  if(NOT A_WHAT)
    set(A_WHAT "transport, HID or socket headers reached")
  endif()
  set(failed "")
  foreach(start IN LISTS A_FILES)
    # Breadth first, remembering who included whom, so that the message shows the shortest chain.
    set(queue ${start})
    set(seen ${start})
    string(MAKE_C_IDENTIFIER "${start}" key)
    set(via_${key} "")
    while(queue)
      list(POP_FRONT queue file)
      file(STRINGS ${A_ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
      foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" inc "${line}")
        kv_include_target(${file} ${inc} ${A_ROOT} header)
        if(NOT header OR header IN_LIST seen)
          continue()
        endif()
        list(APPEND seen ${header})
        string(MAKE_C_IDENTIFIER "${header}" hkey)
        string(MAKE_C_IDENTIFIER "${file}" fkey)
        set(via_${hkey} ${via_${fkey}} ${file})
        foreach(re IN LISTS A_FORBID)
          if(header MATCHES "${re}")
            list(JOIN via_${hkey} " -> " chain)
            list(APPEND failed "${chain} -> ${header}")
            break()
          endif()
        endforeach()
        list(APPEND queue ${header})
      endforeach()
    endwhile()
  endforeach()
  if(failed)
    list(JOIN failed "\n  " failed)
    message(FATAL_ERROR "${A_WHAT}:\n  ${failed}")
  endif()
endfunction()

set(KV_WINDOW_HEADERS "^app/[^/]+\\.(h|inc)$" "^app/link/")
function(kv_pages_see_no_window)
  cmake_parse_arguments(A "" "ROOT" "FILES" ${ARGN})
  if(NOT A_FILES)
    file(GLOB A_FILES RELATIVE ${A_ROOT} ${A_ROOT}/app/pages/*.h ${A_ROOT}/app/pages/*.cpp)
    list(SORT A_FILES)
  endif()
  kv_forbid_includes(ROOT ${A_ROOT} FILES ${A_FILES} FORBID ${KV_WINDOW_HEADERS}
                     WHAT "window headers reached from a page")
endfunction()

set(KV_MAIN_WINDOW_HEADERS "^app/FMain\\.h$" "^app/link/" "^app/pages/")
function(kv_dialogs_see_no_window)
  cmake_parse_arguments(A "" "ROOT" "FILES" ${ARGN})
  if(NOT A_FILES)
    file(GLOB A_FILES RELATIVE ${A_ROOT} ${A_ROOT}/app/F*.h ${A_ROOT}/app/F*.cpp)
    list(FILTER A_FILES EXCLUDE REGEX "^app/FMain")
    list(SORT A_FILES)
  endif()
  kv_forbid_includes(ROOT ${A_ROOT} FILES ${A_FILES} FORBID ${KV_MAIN_WINDOW_HEADERS}
                     WHAT "main window headers reached from a dialog")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  get_filename_component(ROOT ${ROOT} ABSOLUTE)
  string(REPLACE "|" ";" files "${FILES}")
  if(CHECK STREQUAL "pages")
    kv_pages_see_no_window(ROOT ${ROOT} FILES ${files})
  elseif(CHECK STREQUAL "dialogs")
    kv_dialogs_see_no_window(ROOT ${ROOT} FILES ${files})
  else()
    string(REPLACE "|" ";" forbid "${FORBID}")
    kv_forbid_includes(ROOT ${ROOT} FILES ${files} FORBID ${forbid})
  endif()
  message(STATUS "no forbidden header reached")
endif()
