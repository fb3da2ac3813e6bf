# The .deb of the installed files: `cmake --build <build> --target package`
# (or `cpack` in the build directory) writes velmaro_<version>_<arch>.deb.
# The libraries it needs are read off the binary by dpkg-shlibdeps; what the
# program needs at run time without linking to it is listed by hand.
set(VELMARO_PACKAGE_MAINTAINER "Velmaro client team <client@velmaro.cn>" CACHE STRING
    "Maintainer field of the .deb")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmaro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Velmaro)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client of the Velmaro teaching resources portal")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_NAME velmaro)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELMARO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VELMARO_HOMEPAGE}")
# CPack puts the summary in front of this and indents it as a control field.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Velmaro资源平台 shows the pages of the Velmaro teaching resources
portal (${VELMARO_PORTAL_HOST}) in one window of its own: log-in, the
cloud disk of courseware, upload and share, rankings and personal
information, with a showcase and a side panel from the company site
(${VELMARO_SITE_DISPLAY_HOST}).")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A font with Chinese glyphs for the window's labels and the pages, and the
# web engine's sandbox (bubblewrap, with xdg-dbus-proxy for its bus).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk | fonts-wqy-microhei, bubblewrap, xdg-dbus-proxy")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
