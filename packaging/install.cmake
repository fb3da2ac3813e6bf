# Installing the program on a Linux desktop: the binary, its desktop entry,
# its icon in the hicolor theme, its AppStream metainfo and the screenshot
# that metainfo shows, its manual page, copyright file and changelog;
# packaging/deb.cmake wraps the same files in a .deb.
# Only the program for the configured hosts is installed, never the test build.
include(GNUInstallDirs)

set(VELMARO_APP_ID "cn.velmaro.client")
set(VELMARO_PROJECT_LICENSE "LicenseRef-proprietary" CACHE STRING
    "SPDX licence expression of the program, as software centres show it")
set(VELMARO_SCREENSHOT_URL "" CACHE STRING
    "Web address of packaging/screenshot.png for software centres (empty: http://<portal host>/client/screenshot.png)")
# The .deb's Maintainer field, and the copyright file's contact.
set(VELMARO_PACKAGE_MAINTAINER "Velmaro client team <client@velmaro.cn>" CACHE STRING
    "Maintainer field of the .deb")
set(VELMARO_HOMEPAGE "http://${VELMARO_PORTAL_HOST}/")
if(VELMARO_SCREENSHOT_URL STREQUAL "")
  set(VELMARO_SCREENSHOT_URL "http://${VELMARO_PORTAL_HOST}/client/screenshot.png")
endif()

set(velmaro_packaging_src ${CMAKE_CURRENT_LIST_DIR})
set(velmaro_packaging_bin ${PROJECT_BINARY_DIR}/packaging)

install(TARGETS velmaro RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${velmaro_packaging_src}/velmaro.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The machine's switch for remembering passwords, at the path built into the
# program (a configuration file of the package's: an administrator's change
# survives upgrades).
get_filename_component(velmaro_password_switch_dir ${VELMARO_PASSWORD_SWITCH} DIRECTORY)
get_filename_component(velmaro_password_switch_name ${VELMARO_PASSWORD_SWITCH} NAME)
install(FILES ${velmaro_packaging_src}/passwords.conf DESTINATION ${velmaro_password_switch_dir}
        RENAME ${velmaro_password_switch_name})

# Icons: the drawn 256-pixel icon and its 512-pixel drawing for screens at
# 200 % as they are, the smaller theme sizes (and their @2 folders, at twice
# the pixels) scaled from them at build time by a tool of our own
# (gdk-pixbuf comes with GTK).
add_executable(velmaro-scale-icon ${velmaro_packaging_src}/scale_icon.cpp)
target_link_libraries(velmaro-scale-icon PRIVATE velmaro_support PkgConfig::GTK)

set(velmaro_icon ${PROJECT_SOURCE_DIR}/resources/icon.png)
set(velmaro_icon_2x ${PROJECT_SOURCE_DIR}/resources/icon@2x.png)
set(velmaro_scaled_icons)
foreach(size 16 24 32 48 64 128)
  foreach(scale 1 2)
    if(scale EQUAL 1)
      set(folder ${size}x${size})
      set(source ${velmaro_icon})
      set(pixels ${size})
    else()
      set(folder ${size}x${size}@2)
      set(source ${velmaro_icon_2x})
      math(EXPR pixels "${size} * 2")
    endif()
    set(icon ${velmaro_packaging_bin}/icons/${folder}/velmaro.png)
    add_custom_command(
      OUTPUT ${icon}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${velmaro_packaging_bin}/icons/${folder}
      COMMAND velmaro-scale-icon ${source} ${pixels} ${icon}
      DEPENDS velmaro-scale-icon ${source}
      COMMENT "Scaling the program's icon to ${pixels} x ${pixels} for ${folder}"
      VERBATIM)
    list(APPEND velmaro_scaled_icons ${icon})
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${folder}/apps)
  endforeach()
endforeach()
add_custom_target(velmaro_icons ALL DEPENDS ${velmaro_scaled_icons})
install(FILES ${velmaro_icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME velmaro.png)
foreach(folder 256x256@2 512x512)
  install(FILES ${velmaro_icon_2x} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${folder}/apps
          RENAME velmaro.png)
endforeach()

# The metainfo names the screenshot's size; it is read from the PNG header
# (width and height are the big-endian words at bytes 16 and 20).
set(velmaro_screenshot ${velmaro_packaging_src}/screenshot.png)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${velmaro_screenshot})
file(READ ${velmaro_screenshot} velmaro_png_header LIMIT 24 HEX)
if(NOT velmaro_png_header MATCHES "^89504e470d0a1a0a0000000d49484452")
  message(FATAL_ERROR "${velmaro_screenshot} is not a PNG picture; run packaging/make-screenshot")
endif()
string(SUBSTRING "${velmaro_png_header}" 32 8 width_hex)
string(SUBSTRING "${velmaro_png_header}" 40 8 height_hex)
math(EXPR VELMARO_SCREENSHOT_WIDTH "0x${width_hex}")
math(EXPR VELMARO_SCREENSHOT_HEIGHT "0x${height_hex}")

configure_file(${velmaro_packaging_src}/velmaro.metainfo.xml.in
               ${velmaro_packaging_bin}/${VELMARO_APP_ID}.metainfo.xml @ONLY)
install(FILES ${velmaro_packaging_bin}/${VELMARO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The same picture the metainfo's address should serve, for the portal's administrators.
install(FILES ${velmaro_screenshot} DESTINATION ${CMAKE_INSTALL_DATADIR}/velmaro)

include(${velmaro_packaging_src}/debian_docs.cmake)
include(${velmaro_packaging_src}/deb.cmake)
