# Shared build helpers. Each library is the sources of one folder (not recursive),
# globbed so that adding a file needs no edit here.

set(VQ_WARNINGS -Wall -Wextra)
set(VQ_PCH_HEADERS <QtCore/QString> <QtCore/QList> <QtCore/QHash> <QtCore/QVariant>
                   <QtCore/QDateTime> <QtCore/QObject> <memory> <vector> <string> <functional>)

# One precompiled header is built for all libraries and one for all tests, then
# reused: building it per target cost more than it saved.
function(vq_pch_targets)
  file(WRITE ${CMAKE_BINARY_DIR}/vq_pch.cpp "// Carrier for the shared precompiled header.\n")
  add_library(vq_pch STATIC ${CMAKE_BINARY_DIR}/vq_pch.cpp)
  target_compile_options(vq_pch PRIVATE ${VQ_WARNINGS})
  target_link_libraries(vq_pch PUBLIC Qt6::Core)
  target_precompile_headers(vq_pch PRIVATE ${VQ_PCH_HEADERS})
endfunction()

function(vq_use_pch name)
  target_precompile_headers(${name} REUSE_FROM vq_pch)
endfunction()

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
  vq_use_pch(${name})
endfunction()

# vq_test(NAME FOLDER dir LIBS ...): one gtest executable per test folder, one ctest entry.
function(vq_test name)
  cmake_parse_arguments(A "" "FOLDER" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${A_FOLDER}/*.cpp ${A_FOLDER}/*.h)
  add_executable(${name} ${srcs})
  target_compile_options(${name} PRIVATE ${VQ_WARNINGS})
  target_link_libraries(${name} PRIVATE vq_testsupport ${A_LIBS} GTest::gtest GTest::gmock)
  target_precompile_headers(${name} REUSE_FROM vq_testsupport)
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
