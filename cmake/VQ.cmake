# Shared build helpers. Each library is the sources of one folder (not recursive),
# globbed so that adding a file needs no edit here.

set(VQ_WARNINGS -Wall -Wextra)
set(VQ_PCH_HEADERS <QtCore/QString> <QtCore/QList> <QtCore/QHash> <QtCore/QVariant>
                   <QtCore/QDateTime> <QtCore/QObject> <memory> <vector> <string> <functional>)

# vq_library(NAME [FOLDER dir] [LIBS ...] [WIDGETS])
function(vq_library name)
  cmake_parse_arguments(A "WIDGETS" "FOLDER" "LIBS" ${ARGN})
  if(NOT A_FOLDER)
    set(A_FOLDER ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${A_FOLDER}/*.cpp ${A_FOLDER}/*.c ${A_FOLDER}/*.h)
  add_library(${name} STATIC ${srcs})
  target_compile_options(${name} PRIVATE ${VQ_WARNINGS})
  target_link_libraries(${name} PUBLIC Qt6::Core ${A_LIBS})
  target_precompile_headers(${name} PRIVATE ${VQ_PCH_HEADERS})
endfunction()

# vq_test(NAME FOLDER dir LIBS ...): one gtest executable per test folder, one ctest entry.
function(vq_test name)
  cmake_parse_arguments(A "" "FOLDER" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${A_FOLDER}/*.cpp ${A_FOLDER}/*.h)
  add_executable(${name} ${srcs})
  target_compile_options(${name} PRIVATE ${VQ_WARNINGS})
  target_link_libraries(${name} PRIVATE vq_testsupport ${A_LIBS} GTest::gtest GTest::gmock)
  target_precompile_headers(${name} PRIVATE ${VQ_PCH_HEADERS} <gtest/gtest.h>)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VQ_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output"
    TIMEOUT 600)
endfunction()

# vq_bench(NAME SOURCES ... LIBS ...)
function(vq_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${VQ_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark)
endfunction()
