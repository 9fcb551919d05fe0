# bench_xml: parsing real document parts into records, against libxml2 (the budget's peer) and
# pugixml (printed for reference). Both peers are benchmark-only; the core never links them.
find_package(LibXml2 QUIET)
find_package(pugixml QUIET)
if(LibXml2_FOUND AND pugixml_FOUND)
  add_executable(bench_xml ${CMAKE_CURRENT_SOURCE_DIR}/xml_bench.cpp)
  target_link_libraries(bench_xml PRIVATE oru_xml LibXml2::LibXml2 pugixml::pugixml)
  target_compile_definitions(bench_xml PRIVATE ORU_CORPUS_DIR="${ORU_CORPUS_DIR}")
else()
  message(STATUS "bench_xml skipped: libxml2-dev and libpugixml-dev are needed (scripts/deps.sh bench)")
endif()
