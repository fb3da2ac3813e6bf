# Cross-building for arm64 Debian 12 with the host's cross compiler
# (crossbuild-essential-arm64) against the tree that scripts/arm64-tree
# makes: its headers, libraries and pkg-config files. Programs the build
# runs itself (the icon scaler) and the tests run inside that tree through
# qemu-user (scripts/in-arm64-tree).
#   cmake -DCMAKE_TOOLCHAIN_FILE=packaging/arm64/toolchain.cmake -DVELMARO_ARM64_TREE=<tree> ...
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VELMARO_DEB_ARCHITECTURE arm64)

if(NOT VELMARO_ARM64_TREE)
  set(VELMARO_ARM64_TREE "$ENV{VELMARO_ARM64_TREE}")
endif()
if(NOT IS_DIRECTORY "${VELMARO_ARM64_TREE}/usr/lib/aarch64-linux-gnu")
  message(FATAL_ERROR "VELMARO_ARM64_TREE (${VELMARO_ARM64_TREE}) is no arm64 tree: scripts/arm64-tree makes one")
endif()
set(VELMARO_ARM64_TREE "${VELMARO_ARM64_TREE}" CACHE PATH "The arm64 Debian tree the build uses as its sysroot")
# try_compile projects see the tree too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELMARO_ARM64_TREE)

set(CMAKE_SYSROOT "${VELMARO_ARM64_TREE}")
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
get_filename_component(velmaro_source "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env "VELMARO_ARM64_TREE=${VELMARO_ARM64_TREE}"
    "${velmaro_source}/scripts/in-arm64-tree")

# Libraries, headers and CMake packages from the tree only; programs
# (glib-compile-resources, pkg-config) from the host.
set(CMAKE_FIND_ROOT_PATH "${VELMARO_ARM64_TREE}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(ENV{PKG_CONFIG_SYSROOT_DIR} "${VELMARO_ARM64_TREE}")
set(ENV{PKG_CONFIG_LIBDIR}
    "${VELMARO_ARM64_TREE}/usr/lib/aarch64-linux-gnu/pkgconfig:${VELMARO_ARM64_TREE}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
