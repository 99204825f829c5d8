# How the project's libraries and programs are declared, so that the build keeps
# the layers apart:
# - each library exports an include root of its own, holding only its own
#   headers (under their paths in the source tree), so a module sees the headers
#   of the modules it links and no others;
# - every source file's #include lines are checked against the modules and Qt
#   modules the target may use (its own, and those of what it links, all the
#   way down); a file that reaches past them fails the build.
#
# trelvane_library(NAME DIR dir SOURCES ... [USES lib...] [QT module...])
# trelvane_program(NAME DIR dir SOURCES ... [USES lib...] [QT module...])
#   DIR is the module's folder below the source tree (converter/window); USES
#   names project libraries and QT the Qt modules (Core, Gui, Widgets), all
#   linked publicly. The flags target is linked privately.

set(TRELVANE_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include)

# The folders and Qt modules a target may include from: its own and those of
# every project library it uses.
function(_trelvane_reach target dir uses qt)
  set(dirs ${dir})
  set(qts ${qt})
  foreach(lib IN LISTS uses)
    get_property(libdirs GLOBAL PROPERTY TRELVANE_DIRS_${lib})
    get_property(libqts GLOBAL PROPERTY TRELVANE_QT_${lib})
    list(APPEND dirs ${libdirs})
    list(APPEND qts ${libqts})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  list(REMOVE_DUPLICATES qts)
  set_property(GLOBAL PROPERTY TRELVANE_DIRS_${target} ${dirs})
  set_property(GLOBAL PROPERTY TRELVANE_QT_${target} ${qts})

  set(files "")
  foreach(source IN LISTS ARGN)
    get_filename_component(path ${source} ABSOLUTE)
    list(APPEND files ${path})
  endforeach()
  string(REPLACE ";" "|" dirs_arg "${dirs}")
  string(REPLACE ";" "|" qts_arg "${qts}")
  string(REPLACE ";" "|" files_arg "${files}")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.layers)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DTARGET=${target} -DDIRS=${dirs_arg} -DQT=${qts_arg}
      -DFILES=${files_arg} -DSTAMP=${stamp}
      -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
    COMMENT "Checking the includes of ${target}"
    VERBATIM)
  add_custom_target(${target}_layers DEPENDS ${stamp})
  add_dependencies(${target} ${target}_layers)
endfunction()

function(_trelvane_link target uses qt)
  target_link_libraries(${target} PRIVATE trelvane_flags)
  foreach(module IN LISTS qt)
    target_link_libraries(${target} PUBLIC Qt6::${module})
  endforeach()
  if(uses)
    target_link_libraries(${target} PUBLIC ${uses})
  endif()
endfunction()

# Forwarding headers: ROOT/DIR/NAME.h for each header among the sources, and
# nothing else.
function(_trelvane_headers root dir)
  foreach(source IN LISTS ARGN)
    if(source MATCHES "\\.h$")
      get_filename_component(path ${source} ABSOLUTE)
      get_filename_component(file ${source} NAME)
      file(CONFIGURE OUTPUT ${root}/${dir}/${file} CONTENT "#include \"${path}\"\n" @ONLY)
    endif()
  endforeach()
endfunction()

function(trelvane_library name)
  cmake_parse_arguments(L "" "DIR" "SOURCES;USES;QT" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  set(root ${TRELVANE_INCLUDE_ROOT}/${name})
  _trelvane_headers(${root} ${L_DIR} ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${root})
  _trelvane_link(${name} "${L_USES}" "${L_QT}")
  _trelvane_reach(${name} ${L_DIR} "${L_USES}" "${L_QT}" ${L_SOURCES})
endfunction()

function(trelvane_program name)
  cmake_parse_arguments(P "" "DIR" "SOURCES;USES;QT" ${ARGN})
  add_executable(${name} ${P_SOURCES})
  set(root ${TRELVANE_INCLUDE_ROOT}/${name})
  _trelvane_headers(${root} ${P_DIR} ${P_SOURCES})
  target_include_directories(${name} PRIVATE ${root})
  _trelvane_link(${name} "${P_USES}" "${P_QT}")
  _trelvane_reach(${name} ${P_DIR} "${P_USES}" "${P_QT}" ${P_SOURCES})
endfunction()
