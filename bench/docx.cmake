# bench_docx: reading and writing a large document (MB/s of package bytes), and `oru convert`
# docx->odt beside LibreOffice's whole-process conversion of the same file (the budget's peer).
add_executable(bench_docx ${CMAKE_CURRENT_LIST_DIR}/docx_bench.cpp)
target_link_libraries(bench_docx PRIVATE oru_docx)
target_include_directories(bench_docx PRIVATE ${ORU_SOURCE_ROOT}/core)
target_compile_definitions(bench_docx PRIVATE ORU_CORPUS_DIR="${ORU_CORPUS_DIR}" ORU_CLI="$<TARGET_FILE:oru>")
add_dependencies(bench_docx oru)
