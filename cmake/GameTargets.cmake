# Every area is a static library made of all sources in its folder, so a new
# file needs no edit here.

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

# Links the target with every area, each object file of them: level-object
# classes and resource handlers register themselves from static initialisers
# that nothing else refers to, and the areas call each other freely. The
# extra libraries given (tool writers, test helpers) come after them.
function(game_link_all target)
  list(JOIN GAME_AREAS "," areas_csv)
  target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${areas_csv}>")
  if(ARGN)
    # The extra libraries use one another in any order.
    list(JOIN ARGN "," extra_csv)
    target_link_libraries(${target} PRIVATE "$<LINK_GROUP:RESCAN,${extra_csv}>")
  endif()
  target_link_libraries(${target} PRIVATE PNG::PNG Threads::Threads)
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
