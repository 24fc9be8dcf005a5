# Included from the top CMakeLists before any library when VQ_FUZZ is on: every
# library the fuzz targets link is built with coverage for libFuzzer and with
# AddressSanitizer and UndefinedBehaviorSanitizer, and any report aborts.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "VQ_FUZZ needs clang (e.g. CC=clang-14 CXX=clang++-14 cmake -B build-fuzz -DVQ_FUZZ=ON)")
endif()
set(VQ_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_compile_options(${VQ_FUZZ_FLAGS})
add_link_options(-fsanitize=address,undefined)
# The fuzz build is for the targets alone.
set(VQ_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(VQ_BUILD_BENCH OFF CACHE BOOL "" FORCE)
# clang stamps its precompiled headers, so the compiler cache would miss on
# every source that uses one; plain includes are cached from the second run on.
set(CMAKE_DISABLE_PRECOMPILE_HEADERS ON)
