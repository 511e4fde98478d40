# Installs like a desktop application (bundle, launcher link, desktop entry,
# icons, AppStream metainfo) and packages that as a .deb.
include(GNUInstallDirs)

set(PACKAGE_NAME "velmarine-local-status")
set(LAUNCHER_NAME "velmarine-local-status")
set(BUNDLE_INSTALL_DIR "${CMAKE_INSTALL_LIBDIR}/velmarine-local")
set(ICON_SIZES 16 24 32 48 64 128 256)

find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(GZIP gzip REQUIRED)
set(ICON_SOURCE "${PROJECT_SOURCE_DIR}/packaging/icon.svg")
set(ICON_OUTPUTS)
foreach(size ${ICON_SIZES})
  set(png "${CMAKE_BINARY_DIR}/icons/${size}/${BRAND_HOST_IDENTIFIER}.png")
  add_custom_command(OUTPUT "${png}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/icons/${size}"
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o "${png}" "${ICON_SOURCE}"
    DEPENDS "${ICON_SOURCE}" VERBATIM)
  list(APPEND ICON_OUTPUTS "${png}")
endforeach()
# The window icons, every size, inside the bundle: no icon theme is asked.
set(BUNDLE_ICONS)
foreach(size ${ICON_SIZES})
  set(bundle_icon "${BUNDLE_DIR}/Contents/Resources/icons/${size}.png")
  add_custom_command(OUTPUT "${bundle_icon}"
    COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_BINARY_DIR}/icons/${size}/${BRAND_HOST_IDENTIFIER}.png"
            "${bundle_icon}"
    DEPENDS "${CMAKE_BINARY_DIR}/icons/${size}/${BRAND_HOST_IDENTIFIER}.png" VERBATIM)
  list(APPEND BUNDLE_ICONS "${bundle_icon}")
endforeach()

configure_file(packaging/metainfo.xml.in "${CMAKE_BINARY_DIR}/${BRAND_HOST_IDENTIFIER}.metainfo.xml"
               @ONLY)
configure_file(packaging/desktop-entry.in "${CMAKE_BINARY_DIR}/desktop-entry.in" @ONLY)
set(CPACK_PACKAGE_NAME "${PACKAGE_NAME}")
configure_file(packaging/copyright.in "${CMAKE_BINARY_DIR}/copyright" @ONLY)
set(CHANGELOG "${CMAKE_BINARY_DIR}/changelog.gz")
add_custom_command(OUTPUT "${CHANGELOG}"
  COMMAND ${GZIP} -9nc "${PROJECT_SOURCE_DIR}/packaging/changelog" > "${CHANGELOG}"
  DEPENDS "${PROJECT_SOURCE_DIR}/packaging/changelog")
set(MANPAGE "${CMAKE_BINARY_DIR}/${LAUNCHER_NAME}.1.gz")
add_custom_command(OUTPUT "${MANPAGE}"
  COMMAND ${GZIP} -9nc "${PROJECT_SOURCE_DIR}/packaging/${LAUNCHER_NAME}.1" > "${MANPAGE}"
  DEPENDS "${PROJECT_SOURCE_DIR}/packaging/${LAUNCHER_NAME}.1")
add_custom_target(desktop_files ALL
  DEPENDS ${ICON_OUTPUTS} ${BUNDLE_ICONS} "${CHANGELOG}" "${MANPAGE}")

# The bundle keeps its layout, so the program finds its Info.plist wherever
# the prefix is; bin/ holds a link to it.
set(BUNDLE_DEST "${BUNDLE_INSTALL_DIR}/${BRAND_APPLICATION_NAME}/Contents")
install(FILES "${BUNDLE_DIR}/Contents/Info.plist" DESTINATION "${BUNDLE_DEST}")
install(FILES ${BUNDLE_ICONS} DESTINATION "${BUNDLE_DEST}/Resources/icons")
install(TARGETS status_check RUNTIME DESTINATION "${BUNDLE_DEST}/MacOS")
install(TARGETS status_desktop_qt_module status_desktop_gtk_module status_desktop_gtk3_module
        LIBRARY DESTINATION "${BUNDLE_DEST}/PlugIns")
# The link is made in the build tree and installed as it is, so the install
# manifest lists it like every other file.
set(LAUNCHER_LINK "${CMAKE_BINARY_DIR}/launcher/${LAUNCHER_NAME}")
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/launcher")
file(CREATE_LINK
     "../${BUNDLE_INSTALL_DIR}/${BRAND_APPLICATION_NAME}/Contents/MacOS/${BUNDLE_EXECUTABLE_NAME}"
     "${LAUNCHER_LINK}" SYMBOLIC)
install(FILES "${LAUNCHER_LINK}" DESTINATION "${CMAKE_INSTALL_BINDIR}")
# The desktop entry names the installed paths, known only at install time;
# installed with file(INSTALL), it is in the manifest too.
install(CODE "
  file(READ \"${CMAKE_BINARY_DIR}/desktop-entry.in\" entry)
  string(REPLACE \"%PREFIX%\" \"\${CMAKE_INSTALL_PREFIX}\" entry \"\${entry}\")
  file(WRITE \"${CMAKE_BINARY_DIR}/desktop-entry/${BRAND_HOST_IDENTIFIER}.desktop\" \"\${entry}\")
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\"
       TYPE FILE FILES \"${CMAKE_BINARY_DIR}/desktop-entry/${BRAND_HOST_IDENTIFIER}.desktop\")
")
foreach(size ${ICON_SIZES})
  install(FILES "${CMAKE_BINARY_DIR}/icons/${size}/${BRAND_HOST_IDENTIFIER}.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()
install(FILES "${ICON_SOURCE}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
        RENAME "${BRAND_HOST_IDENTIFIER}.svg")
install(FILES "${CMAKE_BINARY_DIR}/${BRAND_HOST_IDENTIFIER}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${MANPAGE}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${CMAKE_BINARY_DIR}/copyright" "${CHANGELOG}"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/${PACKAGE_NAME}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Velmarine")
set(CPACK_PACKAGE_CONTACT "Velmarine Support <support@velmarine.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "status check of the Velmarine Local document service")
set(CPACK_PACKAGE_DESCRIPTION
    "Asks the local document service whether it is working, shows the answer in one\n dialog and can copy a diagnostics report to the clipboard for support.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Called at run time, so no library dependency names them. The libraries of
# the desktop modules (Qt; GTK 4 with libadwaita; GTK 3) come from shlibdeps.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-wayland, xclip, wl-clipboard")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
