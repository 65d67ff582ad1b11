# Libraries of the Windows tree. Nothing is vendored: minizip, libyuv and Google Benchmark are
# built from Debian's source packages into a cached prefix, zlib comes from libz-mingw-w64-dev,
# header-only libraries from their -dev packages through folders that hold only them,
# GoogleTest from /usr/src/googletest.
set(NELVA_DEPS_PREFIX "${CMAKE_BINARY_DIR}/_deps/prefix" CACHE PATH "Cached prefix of minizip and libyuv")

if(NOT EXISTS "${NELVA_DEPS_PREFIX}/.nelva-deps-1" OR NOT EXISTS "${NELVA_DEPS_PREFIX}/.nelva-bench-1")
  message(STATUS "Building minizip, libyuv and Google Benchmark into ${NELVA_DEPS_PREFIX}")
  execute_process(
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/build-windows-deps.sh ${NELVA_DEPS_PREFIX}
    RESULT_VARIABLE deps_result)
  if(NOT deps_result EQUAL 0)
    message(FATAL_ERROR "building minizip, libyuv and Google Benchmark failed")
  endif()
endif()

add_library(nelva_zlib STATIC IMPORTED GLOBAL)
set_target_properties(nelva_zlib PROPERTIES IMPORTED_LOCATION /usr/x86_64-w64-mingw32/lib/libz.a)
add_library(nelva::zlib ALIAS nelva_zlib)

add_library(nelva_minizip STATIC IMPORTED GLOBAL)
set_target_properties(nelva_minizip PROPERTIES
  IMPORTED_LOCATION ${NELVA_DEPS_PREFIX}/lib/libminizip.a
  INTERFACE_INCLUDE_DIRECTORIES ${NELVA_DEPS_PREFIX}/include
  INTERFACE_LINK_LIBRARIES nelva_zlib)
add_library(nelva::minizip ALIAS nelva_minizip)

add_library(nelva_yuv STATIC IMPORTED GLOBAL)
set_target_properties(nelva_yuv PROPERTIES
  IMPORTED_LOCATION ${NELVA_DEPS_PREFIX}/lib/libyuv.a
  INTERFACE_INCLUDE_DIRECTORIES ${NELVA_DEPS_PREFIX}/include)
add_library(nelva::yuv ALIAS nelva_yuv)

add_library(nelva_benchmark STATIC IMPORTED GLOBAL)
set_target_properties(nelva_benchmark PROPERTIES
  IMPORTED_LOCATION ${NELVA_DEPS_PREFIX}/lib/libbenchmark.a
  INTERFACE_INCLUDE_DIRECTORIES ${NELVA_DEPS_PREFIX}/include
  INTERFACE_COMPILE_DEFINITIONS BENCHMARK_STATIC_DEFINE
  INTERFACE_LINK_LIBRARIES shlwapi)
add_library(benchmark::benchmark ALIAS nelva_benchmark)

# A header-only library from the host's /usr/include, seen through a folder that holds
# nothing else, so no other host header leaks into the cross build.
function(nelva_header_only name subdir)
  set(dir ${CMAKE_BINARY_DIR}/_deps/include-${name})
  if(NOT EXISTS ${dir}/${subdir})
    if(NOT EXISTS /usr/include/${subdir})
      message(FATAL_ERROR "/usr/include/${subdir} is missing; run scripts/install-deps.sh")
    endif()
    file(MAKE_DIRECTORY ${dir})
    file(COPY /usr/include/${subdir} DESTINATION ${dir})
  endif()
  add_library(nelva_${name} INTERFACE)
  target_include_directories(nelva_${name} SYSTEM INTERFACE ${dir})
  add_library(nelva::${name} ALIAS nelva_${name})
endfunction()
nelva_header_only(rapidjson rapidjson)
nelva_header_only(rapidxml rapidxml)

set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/_deps/googletest EXCLUDE_FROM_ALL)
foreach(t gtest gtest_main gmock)
  if(NOT TARGET GTest::${t})
    add_library(GTest::${t} ALIAS ${t})
  endif()
endforeach()
