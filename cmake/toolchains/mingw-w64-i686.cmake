# Cross-compiling for 32-bit Windows with MinGW-w64 (Debian: g++-mingw-w64-i686-posix), for the
# 32-bit hosts (VB6, 32-bit Office, classic ASP in 32-bit pools) that cannot load a 64-bit DLL.
# Everything else is as in the 64-bit toolchain: posix threads, static linking, Wine as the
# emulator with its prefix in the build folder (32-bit, see cmake/PlotvaneWindows.cmake).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(PV_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${PV_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PV_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${PV_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PV_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

find_program(PV_WINE wine)
if(PV_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PV_WINE})
endif()

# Floating point in SSE2 registers, as on 64 bits: the x87 unit's extended precision rounds twice
# and would give other numbers, texts and pixels than the 64-bit DLL. Every x86 processor that
# runs a supported Windows has SSE2.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

# -O2, as the 64-bit build (GCC 12's -O3 warns falsely inside std::string).
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of the Release build")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of the Release build")
