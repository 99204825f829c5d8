# On Windows the programs load their libraries and Qt's plugins from their own
# folder: this copies the DLLs they need (Qt, libarchive and zlib, the MinGW-w64
# runtime) and the plugins into the bin folder, which then runs on a machine
# with nothing installed, and installs them beside the programs.

# Qt's plugins, each in the folder Qt looks in below the program's.
set(_trelvane_qt_plugins
  platforms Qt6::QWindowsIntegrationPlugin
  platforms Qt6::QOffscreenIntegrationPlugin
  platforms Qt6::QMinimalIntegrationPlugin
  styles Qt6::QWindowsVistaStylePlugin
  imageformats Qt6::QGifPlugin
  imageformats Qt6::QICOPlugin)

# The runtime of the compiler, found where the compiler itself finds it.
set(_trelvane_runtime_dlls)
foreach(dll libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll zlib1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know ${dll}")
  endif()
  get_filename_component(path ${path} REALPATH)
  list(APPEND _trelvane_runtime_dlls ${path})
endforeach()

# libarchive's DLL lies in the bin folder of the prefix its headers are in.
get_filename_component(_trelvane_archive_prefix ${LibArchive_INCLUDE_DIR} DIRECTORY)
find_file(TRELVANE_LIBARCHIVE_DLL NAMES libarchive.dll
  PATHS ${_trelvane_archive_prefix}/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT TRELVANE_LIBARCHIVE_DLL)
  message(FATAL_ERROR "no libarchive.dll in ${_trelvane_archive_prefix}/bin")
endif()

set(_trelvane_dlls $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
  ${TRELVANE_LIBARCHIVE_DLL} ${_trelvane_runtime_dlls})
set(_trelvane_copies COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_trelvane_dlls} ${TRELVANE_BIN_DIR})
install(FILES ${_trelvane_dlls} DESTINATION ${TRELVANE_INSTALL_DIR})
list(LENGTH _trelvane_qt_plugins _count)
math(EXPR _last "${_count} - 1")
foreach(i RANGE 0 ${_last} 2)
  math(EXPR j "${i} + 1")
  list(GET _trelvane_qt_plugins ${i} folder)
  list(GET _trelvane_qt_plugins ${j} plugin)
  list(APPEND _trelvane_copies
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TRELVANE_BIN_DIR}/${folder}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${plugin}> ${TRELVANE_BIN_DIR}/${folder})
  install(FILES $<TARGET_FILE:${plugin}> DESTINATION ${TRELVANE_INSTALL_DIR}/${folder})
endforeach()
add_custom_target(windows_runtime ALL ${_trelvane_copies}
  COMMENT "Copying the DLLs and Qt plugins beside the programs"
  VERBATIM)
