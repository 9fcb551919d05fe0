oru_fuzz(zip ${CMAKE_CURRENT_SOURCE_DIR}/zip_fuzz.cpp DEPS oru_zip)
if(ORU_FUZZ)
  # Coverage feedback from inside the reader, not only from the harness.
  target_compile_options(oru_zip PRIVATE -fsanitize=fuzzer-no-link)
endif()
