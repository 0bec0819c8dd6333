# Installation (`cmake --install`) and the Debian package (CPack). The
# program goes to bin/, the files it looks for beside itself go to
# share/varelgroupcontrol (the program finds them there too), and the desktop
# entry, icon and metainfo go where desktops and software centres look.
include(GNUInstallDirs)
# Installing (and CPack) must not build the whole test suite first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# The desktop's application id: the organisation domain reversed, then the name.
string(REPLACE "." ";" _domain_parts "${VAREL_ORG_DOMAIN}")
list(REVERSE _domain_parts)
string(REPLACE ";" "." _domain_reversed "${_domain_parts}")
set(VAREL_APP_ID "${_domain_reversed}.VarelGroupControl" CACHE STRING "Desktop application id")
set(VAREL_DATA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/varelgroupcontrol)

set(_data_out ${CMAKE_BINARY_DIR}/data)
configure_file(${PROJECT_SOURCE_DIR}/data/varelgroupcontrol.desktop.in ${_data_out}/${VAREL_APP_ID}.desktop @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/data/varelgroupcontrol.metainfo.xml.in ${_data_out}/${VAREL_APP_ID}.metainfo.xml
    @ONLY)
set(VAREL_DESKTOP_FILE ${_data_out}/${VAREL_APP_ID}.desktop CACHE INTERNAL "Generated desktop entry")
set(VAREL_METAINFO_FILE ${_data_out}/${VAREL_APP_ID}.metainfo.xml CACHE INTERNAL "Generated metainfo")

install(TARGETS VarelGroupControl RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The automation interface: the command line beside the program, its bash
# completion, and a systemd user unit for the headless service.
if(TARGET varelctl)
    install(TARGETS varelctl RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${PROJECT_SOURCE_DIR}/tools/varelctl/varelctl.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME varelctl)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/data/varelgroupcontrol.service DESTINATION lib/systemd/user)
install(FILES ${VAREL_BIN_DIR}/scrcpy-server ${VAREL_BIN_DIR}/VarelMirror.apk ${VAREL_BIN_DIR}/zh_CN.qm
    ${VAREL_BIN_DIR}/en.qm
    DESTINATION ${VAREL_DATA_INSTALL_DIR})
install(FILES ${VAREL_DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VAREL_METAINFO_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/src/image/tray/logo.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
    RENAME ${VAREL_APP_ID}.png)

# The Debian package. Shared libraries are found by dpkg-shlibdeps; what the
# program loads at run time without linking it (the QML modules its documents
# import, Qt Multimedia's audio back end, adb) is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varelgroupcontrol)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR VarelTeam)
set(CPACK_PACKAGE_CONTACT "VarelTeam <support@${VAREL_ORG_DOMAIN}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Console that mirrors and drives many Android phones at once")
set(CPACK_PACKAGE_DESCRIPTION "Finds Android phones through adb (USB and Wi-Fi), shows every phone's screen live in a
grid and repeats the touches, keys and text of one phone on every selected phone.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(VAREL_DEB_RUNTIME_DEPENDS
    adb
    qml-module-qtquick2 qml-module-qtquick-window2 qml-module-qtquick-controls2 qml-module-qtquick-templates2
    qml-module-qtquick-dialogs qml-module-qtquick-controls qml-module-qtquick-layouts
    qml-module-qtquick-privatewidgets qml-module-qtqml qml-module-qtmultimedia qml-module-qt-labs-settings
    qml-module-qt-labs-folderlistmodel libqt5multimedia5-plugins)
string(REPLACE ";" ", " CPACK_DEBIAN_PACKAGE_DEPENDS "${VAREL_DEB_RUNTIME_DEPENDS}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, xdg-desktop-portal")
set(CPACK_STRIP_FILES ON)
include(CPack)
