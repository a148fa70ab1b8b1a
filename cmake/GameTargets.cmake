# The build's one picture of the layers: each area is a static library made
# of the sources in its folder and linked with the areas it uses, which must
# lie in its own layer or below (areas of one layer may use each other).

# Layers from the bottom.
set(GAME_LAYER_ORDER
    platform core input god framework world
    "script|ai|actors|levelobjects|render|audio"
    "shell|ui|tnet|voice|multiplayer|online|singleplayer"
    game programs)

# The layer number of an area (a platform stand-in or a program folder
# counts as its parent's).
function(game_layer_of area out)
  string(REGEX REPLACE "^(platform|programs)_.*" "\\1" base "${area}")
  set(n 0)
  foreach(layer IN LISTS GAME_LAYER_ORDER)
    string(REPLACE "|" ";" members "${layer}")
    if(base IN_LIST members)
      set(${out} ${n} PARENT_SCOPE)
      return()
    endif()
    math(EXPR n "${n} + 1")
  endforeach()
  message(FATAL_ERROR "${area} is in no layer of GAME_LAYER_ORDER")
endfunction()

# Areas whose objects register themselves from static initialisers (level
# object classes, say) and so are linked whole into programs and the tests
# that need them.
set(GAME_SELF_REGISTERING "" CACHE INTERNAL "")

# game_area(NAME [DEPENDS area...] [LIBS library...] [SELF_REGISTERING])
# The library of the folder this is called from.
function(game_area name)
  cmake_parse_arguments(A "SELF_REGISTERING" "" "DEPENDS;LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    message(FATAL_ERROR "area ${name} has no sources")
  endif()
  game_layer_of(${name} own)
  foreach(dep IN LISTS A_DEPENDS)
    game_layer_of(${dep} theirs)
    if(theirs GREATER own)
      message(FATAL_ERROR "area ${name} may not depend on ${dep}: it lies in a higher layer")
    endif()
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_DEPENDS} ${A_LIBS})
  if(A_SELF_REGISTERING)
    set(GAME_SELF_REGISTERING ${GAME_SELF_REGISTERING} ${name} CACHE INTERNAL "")
  endif()
endfunction()

# Links the target with the libraries given; the self-registering areas
# among what it links, directly or through others, go in whole.
function(game_link target)
  target_link_libraries(${target} PRIVATE ${ARGN})
  foreach(lib IN LISTS GAME_SELF_REGISTERING)
    set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_${lib} WHOLE_ARCHIVE)
  endforeach()
endfunction()

# game_tool(NAME [LINKS library...])
# A tool folder: its library NAME_lib (every .cpp but main.cpp) and, when
# main.cpp is there, the command NAME.
function(game_tool name)
  cmake_parse_arguments(T "" "" "LINKS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(srcs)
    add_library(${name}_lib STATIC ${srcs})
    target_include_directories(${name}_lib PUBLIC ${PROJECT_SOURCE_DIR}/tools ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name}_lib PUBLIC ${T_LINKS})
  endif()
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
    add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
    # Every command in one folder, build/bin.
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tools ${PROJECT_SOURCE_DIR}/src)
    if(srcs)
      game_link(${name} ${name}_lib ${T_LINKS})
    else()
      game_link(${name} ${T_LINKS})
    endif()
  endif()
endfunction()

# Test code (the test programs and their fixture libraries) shares one
# precompiled header of GoogleTest and the standard headers most tests
# include, made once by the target test_pch: parsing them took a fifth to a
# half of a test file's compile. Macros a target adds stay out of the
# header, so the one header fits every test target. In optimised builds the
# test code is compiled with -O1, as in the sanitizer build: what it tests is
# still built as configured, and -O3 on the tests' own assertions and
# fixtures only slowed the build.
set(GAME_TEST_PCH_HEADERS
    <gtest/gtest.h> <algorithm> <array> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem> <fstream>
    <functional> <limits> <map> <memory> <new> <optional> <random> <set> <sstream> <string> <utility> <vector>)

function(game_test_pch_target)
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/test_pch.cpp CONTENT "// The precompiled header's own object.\n")
  add_library(test_pch OBJECT ${CMAKE_CURRENT_BINARY_DIR}/test_pch.cpp)
  target_link_libraries(test_pch PRIVATE GTest::gtest)
  target_precompile_headers(test_pch PRIVATE ${GAME_TEST_PCH_HEADERS})
  game_test_code_flags(test_pch)
  game_test_pch_checksum()
endfunction()

# GCC's compiled header differs byte for byte at every compile (it is a dump
# of the compiler's memory), and ccache keys each test file by it: so a clone
# or work tree that took the header from the cache found the tests' own
# objects only where they had been compiled against that same dump, mostly
# not. ccache keys them instead by the header's .sum file, made here from
# what the header is made of: the compiler, the flags and the preprocessed
# headers with their macros. scripts/test configures at every run, so an
# updated library header is seen there.
function(game_test_pch_checksum)
  if(NOT CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    return()
  endif()
  set(probe ${CMAKE_CURRENT_BINARY_DIR}/test_pch_probe.hxx)
  set(text "")
  foreach(header IN LISTS GAME_TEST_PCH_HEADERS)
    string(APPEND text "#include ${header}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${probe} CONTENT "${text}")
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  separate_arguments(flags UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}")
  get_target_property(options test_pch COMPILE_OPTIONS)
  list(FILTER options EXCLUDE REGEX "[$]<")
  list(APPEND flags ${options} ${CMAKE_CXX${CMAKE_CXX_STANDARD}_STANDARD_COMPILE_OPTION} -DGTEST_HAS_PTHREAD=1)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${flags} -x c++-header -E -dD -fno-working-directory test_pch_probe.hxx
                  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                  OUTPUT_VARIABLE preprocessed RESULT_VARIABLE failed ERROR_QUIET)
  set(sum ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/test_pch.dir/cmake_pch.hxx.gch.sum)
  if(failed)
    # Without a sum ccache hashes the header itself: slower to share, still right.
    file(REMOVE ${sum})
    return()
  endif()
  string(SHA256 digest "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}\n${flags}\n${preprocessed}")
  file(CONFIGURE OUTPUT ${sum} CONTENT "${digest}\n")
endfunction()

# The test code's optimisation, and ccache told that a precompiled header's
# macros and times may be trusted (without that it takes no compile that
# uses one).
function(game_test_code_flags target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-O1>)
  # GCC 12 with a precompiled header reports the standard library's own
  # string copies that it has inlined (bounds, overflow, overlap), which it
  # keeps quiet without one; the code under test keeps these warnings.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-restrict)
    # Tracking where each variable lives through optimised code took an
    # eighth of a test file's compile (up to two fifths); the debug information
    # keeps its lines and functions, which is what a sanitizer's report and a
    # backtrace read, and the code is the same.
    target_compile_options(${target} PRIVATE -fno-var-tracking)
  endif()
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime CCACHE_PCH_EXTSUM=1
      ${CMAKE_CXX_COMPILER_LAUNCHER})
  endif()
endfunction()

# Makes the target test code: the shared precompiled header and the flags.
function(game_test_code target)
  if(TARGET test_pch)
    target_precompile_headers(${target} REUSE_FROM test_pch)
    game_test_code_flags(${target})
  endif()
endfunction()

# Unity batches of test files: most of a test file's compile is optimising
# and emitting the inline and template code that every file of a folder
# compiles again, so a folder's files compiled a few at a time in one unit
# take a third to a half less processor time. The batches are units the
# build writes into its own folder, each including its files by their paths
# below the source folder ("tests/actors/x_test.cpp"), so that every clone
# writes the same units and finds them in the compiler cache. A file's batch
# comes from a hash of its path: a new file joins one batch and the others
# keep theirs. Names local to one file (unnamed namespaces, statics, macros)
# share a unit with its batch neighbours: a clash is a compile error naming
# both files, mended by renaming. Each header of the folder is also compiled
# alone for its syntax (the target NAME_alone, cheap and cached), so that a
# header that leans on what another file of its batch included still fails;
# -DGAME_TEST_UNITY=OFF builds every file on its own, which shows the same
# of a test file (compiling each alone too cost a fifth of what the batches
# saved, and more than they saved in some folders).
option(GAME_TEST_UNITY "Compile the test folders that ask for it in unity batches" ON)

# The batch units of the test program exe for the sources given, about
# per_batch files each, in out.
function(game_test_unity_batches exe per_batch srcs out)
  # Batches stay within one room: the files of a room share its fixture,
  # while fixtures of different rooms may reuse a name. Only test files are
  # batched: a fixture or helper defines names for many tests and compiles
  # alone.
  set(rooms "")
  set(units "")
  foreach(src IN LISTS srcs)
    if(NOT src MATCHES "_test\\.cpp$")
      list(APPEND units ${src})
      continue()
    endif()
    get_filename_component(dir ${src} DIRECTORY)
    file(RELATIVE_PATH room ${PROJECT_SOURCE_DIR} ${dir})
    string(MAKE_C_IDENTIFIER "${room}" room)
    list(APPEND rooms ${room})
    list(APPEND room_${room} ${src})
  endforeach()
  list(REMOVE_DUPLICATES rooms)
  foreach(room IN LISTS rooms)
    list(LENGTH room_${room} count)
    math(EXPR batches "(${count} + ${per_batch} - 1) / ${per_batch}")
    foreach(i RANGE 1 ${batches})
      set(batch_${i} "")
    endforeach()
    foreach(src IN LISTS room_${room})
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
      string(MD5 hash "${rel}")
      string(SUBSTRING "${hash}" 0 6 hash)
      math(EXPR i "0x${hash} % ${batches} + 1")
      string(APPEND batch_${i} "#include \"${rel}\"\n")
    endforeach()
    foreach(i RANGE 1 ${batches})
      if(batch_${i})
        set(unit ${CMAKE_CURRENT_BINARY_DIR}/unity/${exe}_${room}_${i}.cpp)
        file(CONFIGURE OUTPUT ${unit} CONTENT
             "// Written by the build (game_test in cmake/GameTargets.cmake): one unity batch.\n${batch_${i}}")
        list(APPEND units ${unit})
      endif()
    endforeach()
  endforeach()
  set(${out} ${units} PARENT_SCOPE)
endfunction()

# The syntax check of the headers given: each compiled alone, with the
# program exe's include folders, definitions, flags and precompiled header.
function(game_test_alone exe headers)
  set(srcs "")
  foreach(header IN LISTS headers)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${header})
    string(MAKE_C_IDENTIFIER "${rel}" id)
    set(unit ${CMAKE_CURRENT_BINARY_DIR}/unity/alone_${id}.cpp)
    file(CONFIGURE OUTPUT ${unit} CONTENT "// Written by the build: the header alone.\n#include \"${rel}\"\n")
    list(APPEND srcs ${unit})
  endforeach()
  add_library(${exe}_alone OBJECT ${srcs})
  target_include_directories(${exe}_alone PRIVATE $<TARGET_PROPERTY:${exe},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${exe}_alone PRIVATE $<TARGET_PROPERTY:${exe},COMPILE_DEFINITIONS>)
  target_link_libraries(${exe}_alone PRIVATE GTest::gtest GTest::gmock)
  game_test_code(${exe}_alone)
  get_target_property(launcher ${exe}_alone CXX_COMPILER_LAUNCHER)
  if(NOT launcher)
    set(launcher "")
  endif()
  set_property(TARGET ${exe}_alone PROPERTY CXX_COMPILER_LAUNCHER
               sh ${PROJECT_SOURCE_DIR}/cmake/syntax_only.sh ${launcher})
endfunction()

# The seconds each of `shards` shards will take, dealt from a test_times.txt
# as tests/support/test_main.cpp deals them (the longest first, each to the
# shard with the least so far), into `out` as a list, shard 0 first. CTest
# starts the costliest tests first: the shard holding the longest test then
# starts at once instead of behind shards of a few seconds.
function(game_test_shard_costs times shards out)
  file(STRINGS ${times} lines REGEX "^[^#]*[ \t][0-9]")
  set(keyed "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^.*[ \t]([0-9]+).*$" "\\1" seconds "${line}")
    # Padded so that a descending sort of the text sorts the numbers.
    string(LENGTH "${seconds}" digits)
    while(digits LESS 8)
      set(seconds "0${seconds}")
      math(EXPR digits "${digits} + 1")
    endwhile()
    list(APPEND keyed ${seconds})
  endforeach()
  list(SORT keyed ORDER DESCENDING)
  set(loads "")
  foreach(i RANGE 1 ${shards})
    list(APPEND loads 0)
  endforeach()
  math(EXPR last "${shards} - 1")
  foreach(seconds IN LISTS keyed)
    string(REGEX REPLACE "^0+([0-9])" "\\1" seconds "${seconds}")
    set(least 0)
    list(GET loads 0 leastLoad)
    if(last GREATER 0)
      foreach(i RANGE 1 ${last})
        list(GET loads ${i} load)
        if(load LESS leastLoad)
          set(least ${i})
          set(leastLoad ${load})
        endif()
      endforeach()
    endif()
    math(EXPR leastLoad "${leastLoad} + ${seconds}")
    list(REMOVE_AT loads ${least})
    if(least EQUAL last)
      list(APPEND loads ${leastLoad})
    else()
      list(INSERT loads ${least} ${leastLoad})
    endif()
  endforeach()
  set(${out} ${loads} PARENT_SCOPE)
endfunction()

# game_test(NAME [RECURSE] [SHARDS N|CORES] [UNITY N] [LINKS library...])
# The test program of the folder this is called from (every .cpp in it, and
# with RECURSE in its rooms below too; with UNITY in batches of about N),
# run by CTest as NAME, or with SHARDS as NAME_1 to NAME_N (CORES: as many as
# the machine has), each running its share of the program's tests, so that a
# long program runs in parallel and within its time limit. The shares are
# dealt by the tests' times in the folder's test_times.txt when it has one
# (tests/support/test_main.cpp; a test it lacks counts as the median), and
# each shard writes its tests' times to NAME_I.json in the build folder, from
# which scripts/lib/test_times.py makes that file anew.
function(game_test name)
  cmake_parse_arguments(T "RECURSE" "SHARDS;UNITY" "LINKS" ${ARGN})
  if(T_RECURSE)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  list(SORT srcs)
  if(T_RECURSE)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  else()
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  set(exe test_${name})
  set(units ${srcs})
  if(T_UNITY AND GAME_TEST_UNITY)
    game_test_unity_batches(${exe} ${T_UNITY} "${srcs}" units)
  endif()
  add_executable(${exe} ${units})
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tools
                                            ${PROJECT_SOURCE_DIR}/tests)
  if(T_UNITY AND GAME_TEST_UNITY)
    # The batches name their files from the source folder.
    target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR})
    # GCC takes an included file for a header, and a fixture of a file's
    # unnamed namespace as a base of its tests for a fault of one.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${exe} PRIVATE -Wno-subobject-linkage)
    endif()
    if(headers)
      game_test_alone(${exe} "${headers}")
    endif()
  endif()
  game_link(${exe} ${T_LINKS})
  target_link_libraries(${exe} PRIVATE test_main GTest::gtest GTest::gmock)
  game_test_code(${exe})
  # The label picks the GoogleTest programs for the shuffled pass of scripts/test.
  if(T_SHARDS)
    if(T_SHARDS STREQUAL "CORES")
      cmake_host_system_information(RESULT T_SHARDS QUERY NUMBER_OF_LOGICAL_CORES)
    endif()
    set(env "GAME_TEST_SHARDS=${T_SHARDS}")
    set(costs "")
    set(times ${CMAKE_CURRENT_SOURCE_DIR}/test_times.txt)
    if(EXISTS ${times})
      list(APPEND env "GAME_TEST_TIMES=${times}")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${times})
      game_test_shard_costs(${times} ${T_SHARDS} costs)
    endif()
    foreach(i RANGE 1 ${T_SHARDS})
      math(EXPR index "${i} - 1")
      set(cost 0)
      if(costs)
        list(GET costs ${index} cost)
      endif()
      math(EXPR cost "${cost} + 1")
      add_test(NAME ${name}_${i} COMMAND ${exe} --gtest_brief=1
               --gtest_output=json:${CMAKE_CURRENT_BINARY_DIR}/${name}_${i}.json)
      set_tests_properties(${name}_${i} PROPERTIES TIMEOUT 900 LABELS gtest COST ${cost}
                           ENVIRONMENT "${env};GAME_TEST_SHARD=${index}")
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${exe} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES TIMEOUT 600 LABELS gtest)
  endif()
endfunction()
