# The program's icon: the logo rendered at nine sizes with rsvg-convert, packed into a Windows
# icon file (PNG images) and built into the program for the tray.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(SORVIK_ICON_SVG ${PROJECT_SOURCE_DIR}/assets/icon/logo.svg)
set(SORVIK_ICON_DIR ${CMAKE_BINARY_DIR}/generated/icon)
set(SORVIK_ICON_ICO ${SORVIK_ICON_DIR}/sorvik.ico)
set(SORVIK_ICON_CPP ${SORVIK_ICON_DIR}/tray_icon_data.cpp)

add_executable(make_icon ${PROJECT_SOURCE_DIR}/assets/icon/make_icon.cpp)

set(_icon_pngs)
set(_icon_args)
foreach(size 16 20 24 32 40 48 64 128 256)
  set(_png ${SORVIK_ICON_DIR}/icon-${size}.png)
  add_custom_command(
    OUTPUT ${_png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SORVIK_ICON_DIR}
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${_png} ${SORVIK_ICON_SVG}
    DEPENDS ${SORVIK_ICON_SVG}
    COMMENT "Rendering the ${size}px icon"
    VERBATIM)
  list(APPEND _icon_pngs ${_png})
  list(APPEND _icon_args ${size}=${_png})
endforeach()

add_custom_command(
  OUTPUT ${SORVIK_ICON_ICO} ${SORVIK_ICON_CPP}
  COMMAND make_icon ${SORVIK_ICON_ICO} ${SORVIK_ICON_CPP} ${_icon_args}
  DEPENDS make_icon ${_icon_pngs}
  COMMENT "Packing the icon"
  VERBATIM)
add_custom_target(sorvik_icon DEPENDS ${SORVIK_ICON_ICO} ${SORVIK_ICON_CPP})
