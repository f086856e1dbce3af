# Cross-compiles for Windows x64 with Debian's mingw-w64 (posix thread model,
# which std::thread and Qt need) against the libraries `scripts/windows
# toolchain` builds into its cache.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(_triplet x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${_triplet}-windres)
set(CMAKE_AR ${_triplet}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${_triplet}-ranlib CACHE FILEPATH "")

# The prefix the toolchain step installs into; try_compile projects read it from
# the environment, so it is passed on to them too.
if(NOT DALVI_WIN_PREFIX)
  if(DEFINED ENV{DALVI_WIN_PREFIX})
    set(DALVI_WIN_PREFIX "$ENV{DALVI_WIN_PREFIX}")
  elseif(DEFINED ENV{DALVI_WIN_CACHE})
    set(DALVI_WIN_PREFIX "$ENV{DALVI_WIN_CACHE}/prefix")
  else()
    set(DALVI_WIN_PREFIX "$ENV{HOME}/.cache/dalvi-windows/prefix")
  endif()
endif()
set(ENV{DALVI_WIN_PREFIX} "${DALVI_WIN_PREFIX}")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DALVI_WIN_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${_triplet} "${DALVI_WIN_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${DALVI_WIN_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must see only the cross-built libraries, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} "${DALVI_WIN_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Line tables only: enough for a crash's addresses, without the full debug
# information that made every test executable hundreds of megabytes.
# (Set in the cache: the platform's defaults would add -g after these.)
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG" CACHE STRING "")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG" CACHE STRING "")
