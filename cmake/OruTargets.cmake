# Helpers shared by every folder: one library per core folder, one test executable per test group,
# one replayable fuzz harness per reader of outside data.

# oru_library(NAME SOURCES... [DEPS lib...])
# A static library whose headers are included as "folder/header.h" from core/.
function(oru_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${ORU_SOURCE_ROOT}/core)
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# oru_test(NAME SOURCES... [DEPS lib...])
# A GoogleTest executable registered with CTest. Tests find the shared corpus through ORU_CORPUS_DIR
# and their own fixtures through ORU_SOURCE_DIR.
function(oru_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(ORU_WASM)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${ORU_SOURCE_ROOT}/core ${ORU_SOURCE_ROOT})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "ORU_CORPUS_DIR=${ORU_CORPUS_DIR};ORU_SOURCE_DIR=${ORU_SOURCE_ROOT};ORU_BUILD_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# oru_fuzz(NAME SOURCE [DEPS lib...])
# With ORU_FUZZ a libFuzzer binary; otherwise a replay executable that runs every file under
# fuzz/corpus/NAME through the harness as an ordinary CTest test.
function(oru_fuzz name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(fuzz_${name} ${source})
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_DEPS})
  target_include_directories(fuzz_${name} PRIVATE ${ORU_SOURCE_ROOT}/core)
  if(ORU_FUZZ)
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_sources(fuzz_${name} PRIVATE ${ORU_SOURCE_ROOT}/fuzz/replay_main.cpp)
    add_test(NAME fuzz_replay_${name} COMMAND fuzz_${name} ${ORU_SOURCE_ROOT}/fuzz/corpus/${name})
  endif()
endfunction()
