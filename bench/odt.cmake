# bench_odt: reading and writing the largest corpus .odt, against the office suite's own headless
# odt -> odt conversion of the same file (the budget's peer, run as a program when installed).
add_executable(bench_odt ${CMAKE_CURRENT_LIST_DIR}/odt_bench.cpp)
target_link_libraries(bench_odt PRIVATE oru_odt)
target_include_directories(bench_odt PRIVATE ${ORU_SOURCE_ROOT}/core)
target_compile_definitions(bench_odt PRIVATE ORU_CORPUS_DIR="${ORU_CORPUS_DIR}")
