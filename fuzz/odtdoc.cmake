oru_fuzz(odtdoc ${CMAKE_CURRENT_SOURCE_DIR}/odtdoc_fuzz.cpp DEPS oru_odtdoc)
if(ORU_FUZZ)
  # Coverage feedback from inside the adapter, not only from the harness.
  target_compile_options(oru_odtdoc PRIVATE -fsanitize=fuzzer-no-link)
endif()
