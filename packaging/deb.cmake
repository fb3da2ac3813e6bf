# The .deb of the installed files: `cmake --build <build> --target package`
# (or `cpack` in the build directory) writes velmaro_<version>-<revision>_<arch>.deb,
# for the architecture the program is built for (arm64 when cross-built
# with packaging/arm64/toolchain.cmake). The libraries it needs are read
# off the binary by dpkg-shlibdeps when cpack runs (packaging/deb_depends.cmake:
# the target system's own, inside its tree when cross-built); what the
# program needs at run time without linking to it is listed by hand.
# The WebKitGTK branch the program is built and tested against: older
# branches lack the engine's fixes it relies on (and Debian's security
# support), so the package asks for at least this one.
set(VELMARO_WEBKIT_MINIMUM 2.50 CACHE STRING "Lowest WebKitGTK version the .deb accepts")
if(WEBKIT_VERSION VERSION_LESS VELMARO_WEBKIT_MINIMUM)
  message(FATAL_ERROR "WebKitGTK ${WEBKIT_VERSION} is older than ${VELMARO_WEBKIT_MINIMUM} (VELMARO_WEBKIT_MINIMUM)")
endif()

if(NOT VELMARO_DEB_ARCHITECTURE)
  execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE VELMARO_DEB_ARCHITECTURE
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmaro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Velmaro)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client of the Velmaro teaching resources portal")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_NAME velmaro)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VELMARO_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${VELMARO_DEB_ARCHITECTURE})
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
# A font with Chinese glyphs for the window's labels and the pages, and the
# web engine's sandbox (bubblewrap, with xdg-dbus-proxy for its bus); the
# libraries follow at cpack time.
set(CPACK_VELMARO_DEPENDS_BY_HAND "fonts-noto-cjk | fonts-wqy-microhei, bubblewrap, xdg-dbus-proxy")
set(CPACK_VELMARO_WEBKIT_MINIMUM ${VELMARO_WEBKIT_MINIMUM})
set(CPACK_VELMARO_BINARY ${PROJECT_BINARY_DIR}/velmaro)
set(CPACK_VELMARO_BINARY_DIR ${PROJECT_BINARY_DIR})
set(CPACK_VELMARO_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_VELMARO_CHANGELOG_DATE "${VELMARO_CHANGELOG_RFC2822}")
set(CPACK_VELMARO_EMULATOR "${CMAKE_CROSSCOMPILING_EMULATOR}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/deb_depends.cmake)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The files under /etc are the package's configuration files: staged under
# the package root (not the build machine's /etc) and listed in conffiles.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX ${CPACK_PACKAGING_INSTALL_PREFIX})
file(WRITE ${PROJECT_BINARY_DIR}/packaging/conffiles "${VELMARO_PASSWORD_SWITCH}\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/packaging/conffiles)

include(CPack)
