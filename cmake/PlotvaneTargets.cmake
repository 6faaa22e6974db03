# Helpers that keep every layer's build description to one line.
# The layers' include paths are for the build tree only: an installed tree has the public
# headers of package/include and no internal one.

# Warnings are shown on our own code only, and are errors only where PV_WERROR asks for it (the
# presets and CI): a user's plain build must not fail because a newer compiler warns.
function(pv_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                           -Wno-sign-conversion)
  # gcc 12 reports overlapping copies inside std::string's own operator+ and assignment at -O3
  # (gcc bug 105651, fixed in gcc 13); it fires on code as plain as `s = "/"`, so that one
  # diagnostic is off for gcc 12 and older. Every other warning stays on.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(PV_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Sources that belong to one platform say so at the end of their name: FooWin32.cpp and
# foo_win32_test.cpp build only for Windows, FooPosix.cpp and foo_posix_test.cpp only for
# everything else. The rest builds everywhere.
function(pv_platform_sources out)
  set(kept ${ARGN})
  if(WIN32)
    list(FILTER kept EXCLUDE REGEX "(Posix|_posix_test)\\.cpp$")
  else()
    list(FILTER kept EXCLUDE REGEX "(Win32|_win32_test)\\.cpp$")
  endif()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# pv_layer(NAME dir DEPS ...): a static library of every source in src/<dir> for this platform.
# A layer with no sources yet becomes an interface library so that the layers above link.
function(pv_layer name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp)
  pv_platform_sources(sources ${sources})
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src>)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    pv_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src>)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# pv_test_suite(NAME dir DEPS ... [LINUX_ONLY file.cpp ...]): one test program from every source
# in tests/<dir> for this platform. LINUX_ONLY names sources that need what only the Linux side
# has (libpng, giflib, POSIX calls), left out of the Windows build.
#
# On Windows the program runs under Wine, where every start costs a fraction of a second; so
# CTest runs each program once as one test, rather than once per test case.
function(pv_test_suite name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;LINUX_ONLY" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${dir}/*.cpp)
  pv_platform_sources(sources ${sources})
  if(WIN32)
    foreach(file ${ARG_LINUX_ONLY})
      list(REMOVE_ITEM sources ${PROJECT_SOURCE_DIR}/tests/${dir}/${file})
    endforeach()
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest_main GTest::gmock)
  pv_warnings(${name})
  # A 32-bit test program may use the 4 GB that 64-bit Windows (and Wine) give a process marked
  # large-address-aware: the longest axes' call logs, millions of recorded drawing calls, need
  # more than the default 2 GB. The DLL itself lives in whatever its host process allows.
  if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    target_link_options(${name} PRIVATE -Wl,--large-address-aware)
  endif()
  if(WIN32)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "PV_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
                                            FIXTURES_REQUIRED wine_prefix)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "PV_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  endif()
endfunction()
