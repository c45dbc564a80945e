# What the Debian package installs, and CPack's settings for it:
#   cmake -DCMAKE_BUILD_TYPE=Release ... && cmake --build . && cpack -G DEB
# The tests stay out of it. The virtual port library goes in the program's private folder, where
# nothing looks for it unless LIBSERIALPORT_PATH names it (kelvaro-cli reading kelvaro-sim): the
# system's libserialport stays the one in use.
include(GNUInstallDirs)

install(TARGETS kelvaro-tool kelvaro-cli kelvaro-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS kelvaro_virtual_port LIBRARY DESTINATION lib/kelvaro-tool)
# Found by the programs at ../share/kelvaro-tool from their folder (config/app_config.h).
install(FILES ${PROJECT_SOURCE_DIR}/assets/config.json
        DESTINATION ${CMAKE_INSTALL_DATADIR}/kelvaro-tool/assets)
install(FILES ${PROJECT_SOURCE_DIR}/images/logoNorbelle.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/kelvaro-tool/images)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/kelvaro-tool.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/images/logoNorbelle.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME kelvaro-tool.png)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvaro-tool)
set(CPACK_PACKAGE_VENDOR Kelvaro)
set(CPACK_PACKAGE_CONTACT "Kelvaro Tool developers <kelvaro-tool@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Reads a three-phase Kelvaro measuring device over a serial port")
set(CPACK_PACKAGE_DESCRIPTION
    "The window shows the device's measurements live as tables, charts, a phasor diagram and a
raw trace with CSV export; kelvaro-cli records and decodes on the command line, and
kelvaro-sim stands in for the device.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # kelvaro-tool_1.1_amd64.deb
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libserialport is loaded at run time, so that the window starts without it and
# LIBSERIALPORT_PATH can name another build: shlibdeps sees only linked libraries.
set(CPACK_DEBIAN_PACKAGE_DEPENDS libserialport0)
set(CPACK_STRIP_FILES ON)
include(CPack)
