# What Debian asks of every package beside the program's own files: the
# machine-readable copyright file, the changelog (packaging/changelog, in
# Debian's format; its first entry gives the package's version and Debian
# revision) and the manual page, the last two compressed as Debian does
# (gzip -9n: no name or time stamp in them, so that builds are reproducible),
# and lintian's overrides for the one tag that does not fit this package.

# The first entry: "velmaro (<upstream>-<revision>) <suite>; urgency=..."
# and its trailer " -- Name <address>  <RFC 2822 date>".
set(velmaro_changelog ${velmaro_packaging_src}/changelog)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${velmaro_changelog})
file(STRINGS ${velmaro_changelog} velmaro_changelog_lines)
list(GET velmaro_changelog_lines 0 velmaro_changelog_head)
if(NOT velmaro_changelog_head MATCHES "^velmaro \\(([0-9.]+)-([0-9]+)\\) ")
  message(FATAL_ERROR "${velmaro_changelog}: the first line is not \"velmaro (<version>-<revision>) ...\"")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "${velmaro_changelog}: the newest entry is for ${CMAKE_MATCH_1}, the project is ${PROJECT_VERSION}")
endif()
set(VELMARO_DEBIAN_REVISION ${CMAKE_MATCH_2})
set(VELMARO_DEB_VERSION ${PROJECT_VERSION}-${VELMARO_DEBIAN_REVISION})
foreach(line IN LISTS velmaro_changelog_lines)
  if(line MATCHES "^ -- .+>  ([A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) .*)$")
    set(VELMARO_CHANGELOG_RFC2822 "${CMAKE_MATCH_1}")
    set(VELMARO_CHANGELOG_DATE "${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4}")
    break()
  endif()
endforeach()
if(NOT VELMARO_CHANGELOG_DATE)
  message(FATAL_ERROR "${velmaro_changelog}: the newest entry has no \" -- name <address>  date\" line")
endif()

find_program(GZIP_PROGRAM gzip REQUIRED)
set(velmaro_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/velmaro)
configure_file(${velmaro_packaging_src}/copyright.in ${velmaro_packaging_bin}/copyright @ONLY)
configure_file(${velmaro_packaging_src}/velmaro.1.in ${velmaro_packaging_bin}/velmaro.1 @ONLY)
set(velmaro_compressed)
foreach(pair "${velmaro_changelog}|changelog.Debian.gz" "${velmaro_packaging_bin}/velmaro.1|velmaro.1.gz")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 name)
  set(output ${velmaro_packaging_bin}/${name})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${GZIP_PROGRAM} -9nc ${source} > ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${name}")
  list(APPEND velmaro_compressed ${output})
endforeach()
add_custom_target(velmaro_debian_docs ALL DEPENDS ${velmaro_compressed})

install(FILES ${velmaro_packaging_bin}/copyright ${velmaro_packaging_bin}/changelog.Debian.gz
        DESTINATION ${velmaro_doc_dir})
install(FILES ${velmaro_packaging_bin}/velmaro.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${velmaro_packaging_src}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME velmaro)
