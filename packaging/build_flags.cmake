# Debian's build flags (dpkg-buildflags, with every hardening feature) for
# every target: fortified C library calls, stack protection, read-only
# relocations bound at start, position-independent executables, and paths
# of the source and build folders left out of the binaries, so that the
# .deb's binary is hardened and reproducible as a Debian package's is.
# Cross-built, the flags are the target architecture's. Off in the
# sanitized build, whose checks they would get in the way of.
option(VELMARO_DEBIAN_BUILD_FLAGS "Build with the flags of dpkg-buildflags (hardening)" ON)
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT VELMARO_DEBIAN_BUILD_FLAGS OR VELMARO_SANITIZE)
  return()
endif()
if(NOT DPKG_BUILDFLAGS)
  message(FATAL_ERROR "dpkg-buildflags (dpkg-dev) is missing: scripts/install-deps installs it, "
                      "or configure with -DVELMARO_DEBIAN_BUILD_FLAGS=OFF")
endif()
set(velmaro_flags_env DEB_BUILD_MAINT_OPTIONS=hardening=+all)
if(VELMARO_DEB_ARCHITECTURE)
  list(APPEND velmaro_flags_env DEB_HOST_ARCH=${VELMARO_DEB_ARCHITECTURE} CC=${CMAKE_C_COMPILER})
endif()
foreach(name CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${velmaro_flags_env} ${DPKG_BUILDFLAGS} --get ${name}
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE velmaro_${name} ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
# The build folder's path as well (generated sources, the compiler's
# working folder in the debugging data); the last map that matches wins.
set(velmaro_build_map "-ffile-prefix-map=${PROJECT_BINARY_DIR}=build")
string(APPEND CMAKE_C_FLAGS " ${velmaro_CPPFLAGS} ${velmaro_CFLAGS} ${velmaro_build_map}")
string(APPEND CMAKE_CXX_FLAGS " ${velmaro_CPPFLAGS} ${velmaro_CXXFLAGS} ${velmaro_build_map}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${velmaro_LDFLAGS}")
string(APPEND CMAKE_SHARED_LINKER_FLAGS " ${velmaro_LDFLAGS}")
