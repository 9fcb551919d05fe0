oru_fuzz(docx ${CMAKE_CURRENT_SOURCE_DIR}/docx_fuzz.cpp DEPS oru_docx)
if(ORU_FUZZ)
  # Coverage feedback from inside the reader and writer, not only from the harness.
  target_compile_options(oru_docx PRIVATE -fsanitize=fuzzer-no-link)
endif()
