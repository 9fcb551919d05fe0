oru_fuzz(mddoc ${CMAKE_CURRENT_SOURCE_DIR}/mddoc_fuzz.cpp DEPS oru_mddoc)
if(ORU_FUZZ)
  # Coverage feedback needs the libraries instrumented too, not only the harness.
  target_compile_options(oru_mddoc PRIVATE -fsanitize=fuzzer-no-link)
endif()
