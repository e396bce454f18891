# Module boundaries. Every folder of engine/ and game/ (and app/) is its own OBJECT library
# that names the modules it uses. Sources write includes from the repo root
# ("engine/scene/Scene.h"), so the repo root is on no module's include path: each module gets
# an include root in the build tree holding one symlink, engine/<module> -> the source folder,
# and sees its own root plus the roots of what it uses (and what those use, PUBLIC). An
# include across an undeclared edge does not compile ("No such file").
#
# Object libraries because components register themselves from static initialisers: every
# object file must reach the executables. sw_engine and sw_game hand the objects of every
# module to whatever links them (executables only); modules link each other's targets, which
# pass include roots and libraries but no objects.

set(SW_MODULE_ROOTS ${CMAKE_BINARY_DIR}/module-roots)

# sw_module(<target> <folder> [USES <targets>...] [LIBS <libraries>...] [EXCLUDE <regex>])
#   <folder> relative to the repo root (engine/scene); its sources are a glob of the folder
#   (CONFIGURE_DEPENDS: a new file joins at the next build). USES: the modules it includes.
#   LIBS: third-party libraries it includes. EXCLUDE: a regex of sources left out.
function(sw_module target folder)
  cmake_parse_arguments(M "" "EXCLUDE" "USES;LIBS" ${ARGN})
  set(root ${SW_MODULE_ROOTS}/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  if(M_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${M_EXCLUDE}")
  endif()
  if(sources)
    add_library(${target} OBJECT ${sources})
    target_include_directories(${target} PUBLIC ${root})
    target_compile_options(${target} PRIVATE ${SW_WARNINGS})
    target_link_libraries(${target} PUBLIC ${M_USES} ${M_LIBS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${root})
    target_link_libraries(${target} INTERFACE ${M_USES} ${M_LIBS})
  endif()
  set_property(GLOBAL APPEND PROPERTY SW_MODULE_FOLDERS ${folder})
endfunction()

# sw_game_module(<name> [USES ...] [LIBS ...]): game/<name> as target sw_game_<name>, made
# only when the folder exists, so folders still to come can be declared ahead.
function(sw_game_module name)
  if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/game/${name})
    return()
  endif()
  sw_module(sw_game_${name} game/${name} ${ARGN})
  set_property(GLOBAL APPEND PROPERTY SW_GAME_MODULES sw_game_${name})
endfunction()

# sw_bundle(<name> <modules>...): <name>, an INTERFACE target for executables that links
# every module (include roots, libraries) and carries their object files, and <name>_uses,
# the same without the objects, for object libraries built on all of them (test components).
function(sw_bundle name)
  add_library(${name}_uses INTERFACE)
  target_link_libraries(${name}_uses INTERFACE ${ARGN})
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE ${name}_uses)
  foreach(m ${ARGN})
    get_target_property(type ${m} TYPE)
    if(type STREQUAL "OBJECT_LIBRARY")
      target_sources(${name} INTERFACE $<TARGET_OBJECTS:${m}>)
    endif()
  endforeach()
endfunction()

# A folder of engine/ or game/ that no module declares would silently drop out of the build.
function(sw_check_module_folders)
  get_property(declared GLOBAL PROPERTY SW_MODULE_FOLDERS)
  file(GLOB folders LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
       ${CMAKE_SOURCE_DIR}/engine/* ${CMAKE_SOURCE_DIR}/game/*)
  foreach(f ${folders})
    if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${f} AND NOT f IN_LIST declared)
      message(FATAL_ERROR "${f} is no module: declare it in CMakeLists.txt (sw_module or sw_game_module; see README, Layout)")
    endif()
  endforeach()
endfunction()
