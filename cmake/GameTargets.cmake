# Every area is a static library made of all sources in its folder, so a new
# file needs no edit here. Areas call each other freely (later areas fill the
# interfaces that earlier ones declare), so programs and tests link them as one
# group that the linker rescans.

set(GAME_AREAS "" CACHE INTERNAL "")

function(game_area name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC Threads::Threads)
  set(GAME_AREAS ${GAME_AREAS} ${name} CACHE INTERNAL "")
endfunction()

# Links the target with every area; the extra libraries given join the group
# (tool libraries call into the areas and the areas into each other).
function(game_link_all target)
  set(group ${GAME_AREAS} ${ARGN})
  list(JOIN group "," group_csv)
  target_link_libraries(${target} PRIVATE "$<LINK_GROUP:RESCAN,${group_csv}>" PNG::PNG Threads::Threads)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tools ${PROJECT_SOURCE_DIR}/tests)
endfunction()

# A tool folder: its library (every .cpp but main.cpp) and, when main.cpp is
# there, a command of the folder's name. Commands are made after every tool
# library exists, so one tool may use another's writer.
function(game_tool_library name dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(srcs)
    add_library(${name}_lib STATIC ${srcs})
    target_include_directories(${name}_lib PUBLIC ${PROJECT_SOURCE_DIR}/tools ${PROJECT_SOURCE_DIR}/src)
    set(GAME_TOOL_LIBS ${GAME_TOOL_LIBS} ${name}_lib CACHE INTERNAL "")
  endif()
endfunction()

function(game_tool_command name dir)
  if(EXISTS ${dir}/main.cpp)
    add_executable(${name} ${dir}/main.cpp)
    game_link_all(${name} ${GAME_TOOL_LIBS})
  endif()
endfunction()
