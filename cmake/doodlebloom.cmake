# Build helpers shared by every folder.

set(DB_WARNINGS -Wall -Wextra)
# Warnings stop the build of developers and CI (the Makefile turns this on), not that of someone
# packaging the game with a newer or older compiler whose warnings we have not seen yet.
if(DB_WERROR)
  list(APPEND DB_WARNINGS -Werror)
endif()
set(DB_SANITIZE_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)

# Our own code gets the strict warnings (and sanitizers when asked for; a fuzz build instruments it
# for libFuzzer's coverage as well).
function(db_target_defaults target)
  target_compile_options(${target} PRIVATE ${DB_WARNINGS})
  if(DB_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                           -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  elseif(DB_SANITIZE)
    target_compile_options(${target} PRIVATE ${DB_SANITIZE_FLAGS})
    target_link_options(${target} PRIVATE ${DB_SANITIZE_FLAGS})
  endif()
endfunction()

# db_library(NAME SOURCES a.cpp b.cpp ... DEPS lib ...)
# A static library of our own code; headers are included as "platform/core/scene.h", "outline/...".
function(db_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(ARG_SOURCES)
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    db_target_defaults(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# db_test(NAME SOURCES ... DEPS ...): one GoogleTest program, its tests registered with CTest.
function(db_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    return()  # a test folder that has no tests yet
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE DB_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             DB_BINARY_DIR="${PROJECT_BINARY_DIR}")
  db_target_defaults(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# db_bench(NAME SOURCES ... DEPS ...): one Google Benchmark program, run by `make bench`. Its main()
# (bench/common) prints every "GROUP/VARIANT" benchmark as a ratio to "GROUP/baseline" of the same run.
function(db_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} bench_ratio_main benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE DB_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             DB_BINARY_DIR="${PROJECT_BINARY_DIR}")
  db_target_defaults(${name})
  set_property(GLOBAL APPEND PROPERTY DB_BENCHES ${name})
endfunction()

# Adds every direct subfolder of DIR that has a CMakeLists.txt, in name order.
function(db_add_subdirectories dir)
  file(GLOB children LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  if(EXISTS ${PROJECT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${PROJECT_SOURCE_DIR}/${dir})
    return()
  endif()
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
