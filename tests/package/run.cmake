# Installs a built tree into a temporary prefix, then builds tests/package against it twice,
# through find_package and through pkg-config, and runs both programs.
#   cmake -DBUILD_DIR=<build> -DWORK_DIR=<scratch> -P tests/package/run.cmake
cmake_minimum_required(VERSION 3.25)
foreach(var BUILD_DIR WORK_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run.cmake needs -D${var}=...")
  endif()
endforeach()
set(source ${CMAKE_CURRENT_LIST_DIR})
set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})

function(run)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGV}\n${out}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

function(check_output program png)
  run(${program} ${png})
  if(NOT last_output STREQUAL "-2147418113 No data items or points defined.\n")
    message(FATAL_ERROR "${program} printed: ${last_output}")
  endif()
  file(READ ${png} signature LIMIT 8 HEX)
  if(NOT signature STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "${png} is not a PNG file (${signature})")
  endif()
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
# Nothing internal is installed: the public headers only.
file(GLOB_RECURSE headers RELATIVE ${prefix}/include ${prefix}/include/*)
list(SORT headers)
if(NOT headers STREQUAL "plotvane/Enums.h;plotvane/Export.h;plotvane/Plotvane.h")
  message(FATAL_ERROR "installed headers: ${headers}")
endif()

# A shared library carries its major version in its SONAME and exports the plotvane namespace
# only.
file(GLOB_RECURSE shared ${prefix}/*/libplotvane.so)
if(shared)
  run(readelf -d ${shared})
  if(NOT last_output MATCHES "Library soname: \\[libplotvane\\.so\\.2\\]")
    message(FATAL_ERROR "libplotvane.so lacks the SONAME libplotvane.so.2:\n${last_output}")
  endif()
  run(nm -DC --defined-only ${shared})
  string(REGEX REPLACE "\n$" "" exported "${last_output}")
  string(REPLACE "\n" ";" exported "${exported}")
  foreach(line IN LISTS exported)
    if(NOT line MATCHES " (plotvane::|typeinfo for plotvane::|typeinfo name for plotvane::|vtable for plotvane::|PLOTVANE_2$)")
      message(FATAL_ERROR "libplotvane.so exports more than its API: ${line}")
    endif()
  endforeach()
endif()

run(${CMAKE_COMMAND} -S ${source} -B ${WORK_DIR}/build -G Ninja -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_PREFIX_PATH=${prefix})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
check_output(${WORK_DIR}/build/consumer ${WORK_DIR}/cmake.png)

# The same program through plotvane.pc.
file(GLOB_RECURSE pc_files ${prefix}/*/plotvane.pc)
get_filename_component(pc_dir "${pc_files}" DIRECTORY)
set(ENV{PKG_CONFIG_PATH} ${pc_dir})
run(pkg-config --static --cflags --libs plotvane)
string(STRIP "${last_output}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
run(c++ ${source}/main.cpp -o ${WORK_DIR}/pkgconfig-consumer ${flags})
# pkg-config gives no run path: a shared library is found as an installed one would be.
get_filename_component(lib_dir ${pc_dir} DIRECTORY)
set(ENV{LD_LIBRARY_PATH} ${lib_dir})
check_output(${WORK_DIR}/pkgconfig-consumer ${WORK_DIR}/pkgconfig.png)
message(STATUS "consumer: find_package and pkg-config builds drew their pies")
