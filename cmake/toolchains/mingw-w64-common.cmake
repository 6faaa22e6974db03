# What the 64-bit and 32-bit MinGW-w64 toolchains share; each sets PV_MINGW_PREFIX and
# CMAKE_SYSTEM_PROCESSOR first. The posix-thread compilers give std::thread and std::mutex;
# everything links statically, so the programs and the DLL need no MinGW runtime DLLs beside
# them.
set(CMAKE_SYSTEM_NAME Windows)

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

# Programs built for Windows run under Wine: CTest, gtest discovery and custom commands use it.
# The prefix lives in the build folder (see cmake/PlotvaneWindows.cmake).
find_program(PV_WINE wine)
if(PV_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PV_WINE})
endif()

# -O2, as the Linux release build: MinGW's GCC 12 at -O3 warns falsely about overlapping copies
# inside std::string (-Wrestrict), and warnings are errors here.
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of the Release build")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of the Release build")
