oru_fuzz(docxdoc ${CMAKE_CURRENT_SOURCE_DIR}/docxdoc_fuzz.cpp DEPS oru_docxdoc)
if(ORU_FUZZ)
  # Coverage feedback from inside the adapter, not only from the harness.
  target_compile_options(oru_docxdoc PRIVATE -fsanitize=fuzzer-no-link)
endif()
