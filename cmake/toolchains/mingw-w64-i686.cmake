# Cross-compiling for 32-bit Windows with MinGW-w64 (Debian: g++-mingw-w64-i686-posix), for the
# 32-bit hosts (VB6, 32-bit Office, classic ASP in 32-bit pools) that cannot load a 64-bit DLL.
# Everything else is as in the 64-bit toolchain (the Wine prefix is 32-bit, see
# cmake/PlotvaneWindows.cmake).
set(CMAKE_SYSTEM_PROCESSOR x86)
set(PV_MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)

# Floating point in SSE2 registers, as on 64 bits: the x87 unit's extended precision rounds twice
# and would give other numbers, texts and pixels than the 64-bit DLL. Every x86 processor that
# runs a supported Windows has SSE2.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
