# Sanitizer builds of the native tree, each in its own build folder:
#   NELVA_SANITIZE=address  AddressSanitizer with UndefinedBehaviorSanitizer (g++ or clang); with
#                           clang the tree holds the fuzz targets too ("fuzzers"), over the same
#                           libraries, which then carry libFuzzer's coverage hooks
#   NELVA_SANITIZE=thread   ThreadSanitizer (g++ or clang)
#   NELVA_SANITIZE=fuzzer   libFuzzer targets with AddressSanitizer and UndefinedBehaviorSanitizer
#                           (clang only; build the target "fuzzers")
# UndefinedBehaviorSanitizer does not recover; scripts/test-all.sh sets ASAN_OPTIONS, UBSAN_OPTIONS and
# TSAN_OPTIONS so that every report stops the program with a failure and fails its test.
set(NELVA_SANITIZE "" CACHE STRING "Sanitizer build of the native tree: address, thread or fuzzer")
set_property(CACHE NELVA_SANITIZE PROPERTY STRINGS "" address thread fuzzer)

set(NELVA_FUZZ OFF)
if(NELVA_SANITIZE STREQUAL "")
  return()
endif()
if(WIN32)
  message(FATAL_ERROR "NELVA_SANITIZE is for the native tree")
endif()

set(_flags -fno-omit-frame-pointer)
if(NELVA_SANITIZE STREQUAL "address")
  list(APPEND _flags -fsanitize=address,undefined -fno-sanitize-recover=all)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # g++ 12 with AddressSanitizer reports uninitialized use inside libstdc++'s regex and
    # std::function, which the normal build does not; these are not in our code.
    add_compile_options(-Wno-maybe-uninitialized)
  elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    list(APPEND _flags -fsanitize=fuzzer-no-link -fsanitize-ignorelist=${CMAKE_CURRENT_LIST_DIR}/ubsan-ignore.txt)
    set(NELVA_FUZZ ON)
  endif()
elseif(NELVA_SANITIZE STREQUAL "thread")
  list(APPEND _flags -fsanitize=thread)
elseif(NELVA_SANITIZE STREQUAL "fuzzer")
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "NELVA_SANITIZE=fuzzer needs clang: -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
  endif()
  # Libraries get the coverage hooks; only the fuzz targets link libFuzzer's main.
  list(APPEND _flags -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
       -fsanitize-ignorelist=${CMAKE_CURRENT_LIST_DIR}/ubsan-ignore.txt)
  set(NELVA_FUZZ ON)
else()
  message(FATAL_ERROR "NELVA_SANITIZE must be address, thread or fuzzer, not '${NELVA_SANITIZE}'")
endif()
add_compile_options(${_flags})
add_link_options(${_flags})
message(STATUS "Nelva sanitizer build: ${NELVA_SANITIZE}")

# These trees only run the tests, and the normal trees already compile every file alone: unity
# batches parse the shared headers once per batch instead of once per file.
option(NELVA_UNITY "Unity build of this sanitizer tree" ON)
set(CMAKE_UNITY_BUILD ${NELVA_UNITY})
if(NELVA_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # g++ takes a test fixture in an anonymous namespace for one in a header once its file is
  # included into a batch; compiled alone (the normal trees) the warning stays on.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()
