oru_fuzz(markdown ${CMAKE_CURRENT_SOURCE_DIR}/markdown_fuzz.cpp DEPS oru_markdown)
if(ORU_FUZZ)
  # Coverage feedback needs the library instrumented too, not only the harness.
  target_compile_options(oru_markdown PRIVATE -fsanitize=fuzzer-no-link)
endif()
