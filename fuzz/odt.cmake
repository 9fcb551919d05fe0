oru_fuzz(odt ${CMAKE_CURRENT_SOURCE_DIR}/odt_fuzz.cpp DEPS oru_odt)
if(ORU_FUZZ)
  # Coverage feedback from inside the readers, not only from the harness.
  target_compile_options(oru_odf PRIVATE -fsanitize=fuzzer-no-link)
  target_compile_options(oru_odt PRIVATE -fsanitize=fuzzer-no-link)
endif()
