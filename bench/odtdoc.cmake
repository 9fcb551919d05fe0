# bench_odtdoc: the ODT adapter's open, save and save after one edit on generated 100- and
# 500-page documents, against the office suite's headless odt -> odt conversion of the same files.
add_executable(bench_odtdoc ${CMAKE_CURRENT_LIST_DIR}/odtdoc_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/support/adapter_bench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support/sample_outline.cpp ${CMAKE_CURRENT_LIST_DIR}/support/sample_odt.cpp)
target_include_directories(bench_odtdoc PRIVATE ${ORU_SOURCE_ROOT}/core ${ORU_SOURCE_ROOT})
target_link_libraries(bench_odtdoc PRIVATE oru_odtdoc oru_odt oru_model)
