# The Windows resources of a program: its icon, its version information (from
# the project's version) and its manifest, compiled by windres and linked in.
#
#   trelvane_windows_resources(TARGET ICON file.ico PRODUCT name DESCRIPTION text)
#
# Elsewhere than on Windows it does nothing, so that the programs' CMakeLists
# call it unconditionally. Included by the top folder, where the resource
# language has to be enabled.
if(WIN32)
  enable_language(RC)
endif()

function(trelvane_windows_resources target)
  if(NOT WIN32)
    return()
  endif()
  cmake_parse_arguments(R "" "ICON;PRODUCT;DESCRIPTION" "" ${ARGN})
  set(TRELVANE_RC_NAME ${target})
  set(TRELVANE_RC_FILE ${target}.exe)
  set(TRELVANE_RC_ICON ${R_ICON})
  set(TRELVANE_RC_PRODUCT ${R_PRODUCT})
  set(TRELVANE_RC_DESCRIPTION ${R_DESCRIPTION})
  set(TRELVANE_RC_IDENTITY "${R_PRODUCT}.${target}")
  # Four numbers, as both the resource and the manifest take a version.
  set(numbers)
  foreach(part MAJOR MINOR PATCH TWEAK)
    if("${PROJECT_VERSION_${part}}" STREQUAL "")
      list(APPEND numbers 0)
    else()
      list(APPEND numbers ${PROJECT_VERSION_${part}})
    endif()
  endforeach()
  list(JOIN numbers "," TRELVANE_RC_VERSION)
  list(JOIN numbers "." TRELVANE_RC_VERSION_DOTS)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources)
  set(TRELVANE_RC_MANIFEST ${dir}/${target}.manifest)
  set(windows ${PROJECT_SOURCE_DIR}/packaging/windows)
  configure_file(${windows}/program.manifest.in ${TRELVANE_RC_MANIFEST} @ONLY)
  configure_file(${windows}/program.rc.in ${dir}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${dir}/${target}.rc)
  # windres reads the icon and the manifest: a change to either rebuilds it.
  set_property(SOURCE ${dir}/${target}.rc APPEND PROPERTY OBJECT_DEPENDS ${R_ICON} ${TRELVANE_RC_MANIFEST})
endfunction()
