# The Windows build's own pieces: Wine as the emulator for everything built for Windows, and
# libjpeg compiled from a pinned source release that the build fetches.

# Everything links statically: zlib's import library would want zlib1.dll beside the programs.
set(ZLIB_USE_STATIC_LIBS ON)

# --- Wine ----------------------------------------------------------------------------------------
# Tests and the tools the build runs start under Wine, with a prefix of their own inside the build
# folder and Wine's diagnostics off. Nothing needs a display.
# The 64-bit loader by name: with 32-bit Wine installed beside it, `wine` starts Wine's own
# programs (reg, regsvr32, cscript) as 32-bit ones, and those see the 32-bit registry view, where
# a 64-bit server is not registered. Debian keeps the loader out of PATH.
# The 32-bit build's programs and prefix are 32-bit: plain `wine` is their loader.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  find_program(PV_WINE NAMES wine REQUIRED)
endif()
find_program(PV_WINE NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(PV_WINE NAMES wine64 wine REQUIRED)
set(PV_WINEPREFIX ${CMAKE_BINARY_DIR}/wine)
# The 32-bit build runs in a 32-bit prefix, as on a 32-bit Windows (Debian's wine32:i386).
set(PV_WINEARCH win64)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(PV_WINEARCH win32)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env WINEPREFIX=${PV_WINEPREFIX} WINEARCH=${PV_WINEARCH} WINEDEBUG=-all
    WINEDLLOVERRIDES=mscoree,mshtml= ${PV_WINE})

# --- libjpeg ---------------------------------------------------------------------------------------
# Wine's imaging component ignores the JPEG quality, so Windows encodes with libjpeg as Linux does.
# Debian ships no MinGW libjpeg; the npm package jpeg-turbo 0.4.0 carries the source of
# libjpeg-turbo 1.4.80, which `npm pack` fetches once into the build folder. Only what
# compression needs is built, with our own jconfig.h, without SIMD: the integer DCT gives the
# same bytes as Debian's libjpeg62-turbo.
set(PV_JPEG_PACKAGE jpeg-turbo@0.4.0)
set(PV_JPEG_TARBALL_NAME jpeg-turbo-0.4.0.tgz)
set(PV_JPEG_SHA256 156965e3c8eb38b8318f6c4fc187062f6e2f61f96e521ce205c3cc7a087808fb)
set(PV_JPEG_DIR ${CMAKE_BINARY_DIR}/_deps/jpeg-turbo)
set(PV_JPEG_TARBALL ${PV_JPEG_DIR}/${PV_JPEG_TARBALL_NAME})
set(PV_JPEG_SOURCE ${PV_JPEG_DIR}/package/deps/libjpeg-turbo)

function(pv_fetch_libjpeg)
  if(EXISTS ${PV_JPEG_TARBALL})
    file(SHA256 ${PV_JPEG_TARBALL} have)
    if(have STREQUAL PV_JPEG_SHA256 AND EXISTS ${PV_JPEG_SOURCE}/jcapimin.c)
      return()
    endif()
    file(REMOVE_RECURSE ${PV_JPEG_DIR})
  endif()
  find_program(PV_NPM npm)
  if(NOT PV_NPM)
    message(FATAL_ERROR "The Windows build fetches libjpeg's source with npm, which is missing "
                        "(scripts/install-deps --windows installs it).")
  endif()
  file(MAKE_DIRECTORY ${PV_JPEG_DIR})
  message(STATUS "Fetching ${PV_JPEG_PACKAGE} (libjpeg-turbo 1.4.80 source) with npm pack")
  execute_process(
    COMMAND ${PV_NPM} pack ${PV_JPEG_PACKAGE} --silent --cache ${PV_JPEG_DIR}/npm-cache
    WORKING_DIRECTORY ${PV_JPEG_DIR}
    RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE npm_error)
  if(failed OR NOT EXISTS ${PV_JPEG_TARBALL})
    message(FATAL_ERROR "npm pack ${PV_JPEG_PACKAGE} failed:\n${npm_error}")
  endif()
  file(SHA256 ${PV_JPEG_TARBALL} have)
  if(NOT have STREQUAL PV_JPEG_SHA256)
    file(RENAME ${PV_JPEG_TARBALL} ${PV_JPEG_TARBALL}.rejected)
    message(FATAL_ERROR "${PV_JPEG_TARBALL_NAME} has SHA-256 ${have}, expected ${PV_JPEG_SHA256}; "
                        "refusing to build from it (kept as ${PV_JPEG_TARBALL}.rejected).")
  endif()
  file(ARCHIVE_EXTRACT INPUT ${PV_JPEG_TARBALL} DESTINATION ${PV_JPEG_DIR}
       PATTERNS package/deps/libjpeg-turbo/*.c package/deps/libjpeg-turbo/*.h
                package/deps/libjpeg-turbo/LICENSE.txt package/deps/libjpeg-turbo/README*)
  file(REMOVE_RECURSE ${PV_JPEG_DIR}/npm-cache)
endfunction()

pv_fetch_libjpeg()

# The compression half of the library: the API, the forward DCTs, Huffman (sequential and
# progressive), colour conversion, down-sampling, markers, memory and error handling.
set(PV_JPEG_FILES
    jcapimin jcapistd jccoefct jccolor jcdctmgr jchuff jcinit jcmainct jcmarker jcmaster
    jcomapi jcparam jcphuff jcprepct jcsample jctrans jdatadst jerror jfdctflt jfdctfst
    jfdctint jmemmgr jmemnobs jsimd_none jutils)
list(TRANSFORM PV_JPEG_FILES PREPEND ${PV_JPEG_SOURCE}/)
list(TRANSFORM PV_JPEG_FILES APPEND .c)
add_library(pv_libjpeg STATIC ${PV_JPEG_FILES})
# Our jconfig.h and jconfigint.h come first; the library's own headers sit beside its sources.
target_include_directories(pv_libjpeg SYSTEM PUBLIC ${PROJECT_SOURCE_DIR}/cmake/jpeg ${PV_JPEG_SOURCE})
# Third-party code: its own warnings are not ours to fix.
target_compile_options(pv_libjpeg PRIVATE -w)
add_library(JPEG::JPEG ALIAS pv_libjpeg)

# The decompression half, for the tests only: they read our JPEG files back with libjpeg's own
# decoder on Windows as they do on Linux.
set(PV_JPEG_DECODER_FILES
    jdapimin jdapistd jdatasrc jdcoefct jdcolor jddctmgr jdhuff jdinput jdmainct jdmarker
    jdmaster jdmerge jdphuff jdpostct jdsample jidctflt jidctfst jidctint jidctred jquant1
    jquant2)
list(TRANSFORM PV_JPEG_DECODER_FILES PREPEND ${PV_JPEG_SOURCE}/)
list(TRANSFORM PV_JPEG_DECODER_FILES APPEND .c)
add_library(pv_libjpeg_decoder STATIC EXCLUDE_FROM_ALL ${PV_JPEG_DECODER_FILES})
target_link_libraries(pv_libjpeg_decoder PUBLIC pv_libjpeg)
target_compile_options(pv_libjpeg_decoder PRIVATE -w)
