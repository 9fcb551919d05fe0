oru_fuzz(text ${CMAKE_CURRENT_SOURCE_DIR}/text_fuzz.cpp DEPS oru_text)
if(ORU_FUZZ)
  # Coverage feedback needs the library instrumented too, not only the harness.
  target_compile_options(oru_text PRIVATE -fsanitize=fuzzer-no-link)
endif()
