# Read by cpack before it writes the .deb (CPACK_PROJECT_CONFIG_FILE):
#  - Depends: the fixed dependencies and those dpkg-shlibdeps reads off the
#    binary. It runs on the target system: here, or inside the arm64 tree
#    through the cross build's emulator, since this machine's dpkg-shlibdeps
#    knows only its own libraries. The web engine's libraries are asked for
#    at VELMARO_WEBKIT_MINIMUM at least (debian/shlibs.local takes the place
#    of their symbols files, which ask only for the oldest version with
#    every symbol used).
#  - SOURCE_DATE_EPOCH, every time stamp in the .deb: the commit's time (or
#    the changelog's, outside a git checkout), so that two builds of one
#    commit give the same bytes.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(work ${CPACK_VELMARO_BINARY_DIR}/packaging/shlibdeps)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/debian)
file(WRITE ${work}/debian/control "")
set(minimum ${CPACK_VELMARO_WEBKIT_MINIMUM})
file(WRITE ${work}/debian/shlibs.local
     "libwebkit2gtk-4.1 0 libwebkit2gtk-4.1-0 (>= ${minimum})\n"
     "libjavascriptcoregtk-4.1 0 libjavascriptcoregtk-4.1-0 (>= ${minimum})\n")
execute_process(COMMAND ${CPACK_VELMARO_EMULATOR} dpkg-shlibdeps -O -e ${CPACK_VELMARO_BINARY}
                WORKING_DIRECTORY ${work} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out MATCHES "shlibs:Depends=([^\n]+)")
  message(FATAL_ERROR "dpkg-shlibdeps could not read the libraries off ${CPACK_VELMARO_BINARY}:\n${out}${err}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CPACK_VELMARO_DEPENDS_BY_HAND}, ${CMAKE_MATCH_1}")

if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C ${CPACK_VELMARO_SOURCE_DIR} log -1 --format=%ct
                  RESULT_VARIABLE status OUTPUT_VARIABLE epoch ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
    execute_process(COMMAND date -d "${CPACK_VELMARO_CHANGELOG_DATE}" +%s
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
