# Run at every build (cmake -P): writes OUT, a header with DB_GIT_DESCRIBE set to `git describe` of SOURCE
# when SOURCE is a git checkout (empty otherwise, e.g. a source tarball). The file is rewritten only when
# its text changes, so an unchanged checkout rebuilds nothing.
#   cmake -DSOURCE=<source dir> -DOUT=<header> -P git_describe.cmake
set(describe "")
if(EXISTS "${SOURCE}/.git")
  find_program(GIT git)
  if(GIT)
    execute_process(COMMAND "${GIT}" -C "${SOURCE}" describe --tags --always --dirty
                    OUTPUT_VARIABLE describe RESULT_VARIABLE rc ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT rc EQUAL 0)
      set(describe "")
    endif()
  endif()
endif()
string(REPLACE "\\" "" describe "${describe}")
string(REPLACE "\"" "" describe "${describe}")
set(text "// Written by cmake/git_describe.cmake at build time.\n#pragma once\n#define DB_GIT_DESCRIBE \"${describe}\"\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUT}" "${text}")
