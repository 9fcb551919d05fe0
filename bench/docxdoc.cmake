# bench_docxdoc: the DOCX adapter's open, save and save after one edit on generated 100- and
# 500-page documents, against the office suite's headless docx -> docx conversion of the same files.
add_executable(bench_docxdoc ${CMAKE_CURRENT_LIST_DIR}/docxdoc_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/support/adapter_bench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support/sample_outline.cpp ${CMAKE_CURRENT_LIST_DIR}/support/sample_docx.cpp)
target_include_directories(bench_docxdoc PRIVATE ${ORU_SOURCE_ROOT}/core ${ORU_SOURCE_ROOT})
target_link_libraries(bench_docxdoc PRIVATE oru_docxdoc oru_docx oru_model)
