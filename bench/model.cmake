# bench_model: one keystroke typed into documents of 1,000 and 10,000 paragraphs. Only the path to
# the paragraph is rebuilt, so the time per keystroke should hardly grow with the document.
add_executable(bench_model ${CMAKE_CURRENT_LIST_DIR}/model_bench.cpp)
target_link_libraries(bench_model PRIVATE oru_model benchmark::benchmark)
target_include_directories(bench_model PRIVATE ${ORU_SOURCE_ROOT}/core)
