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

# How includes work (the layering is enforced by the build):
# there is no include path to the top of the tree. Each library gets its own
# include root, build/include/<library>/, holding links to its headers under
# their path from the top (store/DBAccess.h). The root is PUBLIC, so a target
# sees exactly the headers of the libraries it links, directly or through
# their LIBS, and still writes #include "store/DBAccess.h". An include of a
# library the target does not link fails to compile: add it to LIBS (if the
# layering allows it) instead of working around it. The links are made when
# CMake configures; the CONFIGURE_DEPENDS globs re-run it when a header is
# added or removed.

# vq_expose_headers(TARGET dir): gives TARGET the include root described above
# for the headers directly in dir (not recursive). vq_library does it; call it
# yourself only for a library made with plain add_library.
function(vq_expose_headers target dir)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${rel})
  file(GLOB headers CONFIGURE_DEPENDS ${dir}/*.h)
  foreach(h ${headers})
    get_filename_component(hn ${h} NAME)
    file(CREATE_LINK ${h} ${root}/${rel}/${hn} SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# vq_file_definitions(TARGET FILES file... DEFINITIONS NAME=value...): the
# definitions for those files of TARGET only (FILES relative to the calling
# folder). A definition whose value is a path in this checkout goes here, not
# on the whole target: every fresh clone shares one compiler cache, and a file
# compiled with another clone's path cannot be reused, so only the files that
# read the path should be compiled again.
function(vq_file_definitions target)
  cmake_parse_arguments(A "" "" "FILES;DEFINITIONS" ${ARGN})
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(srcs ${target} SOURCES)
  set(known)
  foreach(s ${srcs})
    get_filename_component(s ${s} ABSOLUTE BASE_DIR ${dir})
    list(APPEND known ${s})
  endforeach()
  set(files)
  foreach(f ${A_FILES})
    get_filename_component(f ${f} ABSOLUTE)
    if(NOT f IN_LIST known)
      message(FATAL_ERROR "vq_file_definitions: ${f} is not a source of ${target}")
    endif()
    list(APPEND files ${f})
  endforeach()
  set_property(SOURCE ${files} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_DEFINITIONS ${A_DEFINITIONS})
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
  vq_expose_headers(${name} ${A_FOLDER})
  vq_use_pch(${name})
endfunction()

# Modules loaded on first use (platform/core/ProgramModule.h) are installed here.
include(GNUInstallDirs)
set(VQ_MODULE_SUBDIR ${CMAKE_INSTALL_LIBDIR}/velvet-quilo)

# vq_module(NAME FOR library DEFINE prefix IN file... SOURCES ... LIBS ...): a module
# that `library` loads on first use. The module sees only that library's headers
# (its interface) and links only LIBS (Qt): it shares none of the program's
# state. The files IN `library` (relative to the calling folder) that load it get
# <prefix>_FILE (the module's file name) and <prefix>_BUILD_PATH (where it was
# built) for ProgramModule::entry, and building `library` builds the module.
function(vq_module name)
  cmake_parse_arguments(A "" "FOR;DEFINE" "IN;SOURCES;LIBS" ${ARGN})
  if(NOT A_IN)
    message(FATAL_ERROR "vq_module(${name}): IN names the files of ${A_FOR} that load the module")
  endif()
  add_library(${name} MODULE ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${VQ_WARNINGS})
  target_include_directories(${name} PRIVATE ${CMAKE_BINARY_DIR}/include/${A_FOR})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  install(TARGETS ${name} LIBRARY DESTINATION ${VQ_MODULE_SUBDIR})
  vq_file_definitions(${A_FOR} FILES ${A_IN}
                      DEFINITIONS ${A_DEFINE}_FILE="$<TARGET_FILE_NAME:${name}>"
                                  ${A_DEFINE}_BUILD_PATH="$<TARGET_FILE:${name}>")
  add_dependencies(${A_FOR} ${name})
endfunction()

# vq_test(NAME FOLDER dir LIBS ... [SHARDS n] [TIMEOUT s] [ENVIRONMENT VAR=value ...]):
# one gtest executable per test folder. It is one ctest entry, or with SHARDS n,
# n entries NAME_1ofn ... NAME_nofn that each run every n-th case (gtest's own
# sharding), so a long folder runs side by side instead of one case after another.
# Shards of one folder run at once: their cases must not share fixed paths or ports.
function(vq_test name)
  cmake_parse_arguments(A "" "FOLDER;SHARDS;TIMEOUT" "LIBS;ENVIRONMENT" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${A_FOLDER}/*.cpp ${A_FOLDER}/*.h)
  add_executable(${name} ${srcs})
  target_compile_options(${name} PRIVATE ${VQ_WARNINGS})
  target_link_libraries(${name} PRIVATE vq_testsupport ${A_LIBS} GTest::gtest GTest::gmock)
  target_precompile_headers(${name} REUSE_FROM vq_testsupport)
  if(NOT A_ENVIRONMENT)
    set(A_ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
  list(APPEND A_ENVIRONMENT "VQ_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output")
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 600)
  endif()
  if(NOT A_SHARDS OR A_SHARDS LESS 2)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${A_ENVIRONMENT}" TIMEOUT ${A_TIMEOUT})
    return()
  endif()
  math(EXPR last "${A_SHARDS} - 1")
  foreach(i RANGE ${last})
    math(EXPR n "${i} + 1")
    set(entry ${name}_${n}of${A_SHARDS})
    add_test(NAME ${entry} COMMAND ${name})
    # The long entries first, so that a few cores are not left waiting on them at the end.
    set_tests_properties(${entry} PROPERTIES
      ENVIRONMENT "${A_ENVIRONMENT};GTEST_TOTAL_SHARDS=${A_SHARDS};GTEST_SHARD_INDEX=${i}"
      TIMEOUT ${A_TIMEOUT} COST 1000)
  endforeach()
endfunction()

# vq_bench(NAME SOURCES ... LIBS ...)
function(vq_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${VQ_WARNINGS})
  target_link_libraries(${name} PRIVATE vq_benchsupport ${A_LIBS} benchmark::benchmark)
endfunction()
