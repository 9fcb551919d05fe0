oru_fuzz(xml ${CMAKE_CURRENT_SOURCE_DIR}/xml_fuzz.cpp DEPS oru_xml)
if(ORU_FUZZ)
  # Coverage feedback needs the library instrumented too, not only the harness.
  target_compile_options(oru_xml PRIVATE -fsanitize=fuzzer-no-link)
endif()
