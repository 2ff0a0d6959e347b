# The Windows program: a GUI-subsystem executable carrying its icon and version as a
# Windows resource. Included from data/CMakeLists.txt, where the icon PNGs are made.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(_ico_pngs)
foreach(_size 16 32 48 256)
    set(_png ${CMAKE_CURRENT_BINARY_DIR}/ico-${_size}.png)
    add_custom_command(OUTPUT ${_png}
        COMMAND ${SITEHARVEST_RSVG_CONVERT} --width=${_size} --height=${_size} --format=png
                --output=${_png} ${_icon_svg}
        DEPENDS ${_icon_svg}
        VERBATIM)
    list(APPEND _ico_pngs ${_png})
endforeach()
set(SITEHARVEST_ICO ${CMAKE_CURRENT_BINARY_DIR}/siteharvest.ico)
add_custom_command(OUTPUT ${SITEHARVEST_ICO}
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/data/windows/make_ico.py ${SITEHARVEST_ICO} ${_ico_pngs}
    DEPENDS ${_ico_pngs} ${PROJECT_SOURCE_DIR}/data/windows/make_ico.py
    COMMENT "Packing the Windows icon"
    VERBATIM)
configure_file(${PROJECT_SOURCE_DIR}/data/windows/siteharvest.rc.in ${CMAKE_CURRENT_BINARY_DIR}/siteharvest.rc @ONLY)
# The resource compiler reads the icon: it must be there first.
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/siteharvest.rc TARGET_DIRECTORY siteharvest
    PROPERTIES OBJECT_DEPENDS ${SITEHARVEST_ICO})
target_sources(siteharvest PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/siteharvest.rc)
# The console program carries the same icon and version.
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/siteharvest.rc TARGET_DIRECTORY siteharvest-cli
    PROPERTIES OBJECT_DEPENDS ${SITEHARVEST_ICO})
target_sources(siteharvest-cli PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/siteharvest.rc)
set_target_properties(siteharvest PROPERTIES WIN32_EXECUTABLE ON)
add_custom_target(siteharvest_data ALL DEPENDS ${_icon_pngs} ${SITEHARVEST_ICO})
