# The programs' icons are drawn once, as SVG (data/icons/NAME.svg), and rendered
# at build by rsvg-convert (Debian's librsvg2-bin, which scripts/bootstrap and
# scripts/windows install): the windows' own icons, and the sizes the desktop's
# icon theme is given. The Windows .ico files are made from the same SVGs by
# packaging/windows/make-icons.
find_program(RSVG_CONVERT rsvg-convert)
if(NOT RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert renders the icons from data/icons/*.svg: "
                      "install librsvg2-bin (scripts/bootstrap does)")
endif()

# The sizes of the windows' icons, each rendered sharp rather than scaled.
set(TRELVANE_WINDOW_ICON_SIZES 16 24 32 48 64 128 256)

# trelvane_render_icon(NAME SIZES OUTVAR): renders data/icons/NAME.svg at each
# size (a square of that many pixels) into the calling folder's build folder,
# as icons/NAME/SIZE.png, and sets OUTVAR to those files.
function(trelvane_render_icon name sizes outvar)
  set(svg ${PROJECT_SOURCE_DIR}/data/icons/${name}.svg)
  set(files "")
  foreach(size IN LISTS sizes)
    set(png ${CMAKE_CURRENT_BINARY_DIR}/icons/${name}/${size}.png)
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons/${name}
      COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} ${svg} -o ${png}
      DEPENDS ${svg}
      COMMENT "Rendering the ${name} icon at ${size} pixels"
      VERBATIM)
    list(APPEND files ${png})
  endforeach()
  set(${outvar} ${files} PARENT_SCOPE)
endfunction()

# trelvane_icon_resource(TARGET NAME): the icon NAME rendered at the window
# icon sizes, in the target's resources as :/icons/NAME/SIZE.png, where
# common::programIcon() finds them.
function(trelvane_icon_resource target name)
  trelvane_render_icon(${name} "${TRELVANE_WINDOW_ICON_SIZES}" files)
  foreach(file IN LISTS files)
    get_filename_component(alias ${file} NAME)
    set_source_files_properties(${file} PROPERTIES QT_RESOURCE_ALIAS ${alias} GENERATED TRUE)
  endforeach()
  qt_add_resources(${target} ${name}icon PREFIX "/icons/${name}" FILES ${files})
endfunction()
