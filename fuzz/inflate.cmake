oru_fuzz(inflate ${CMAKE_CURRENT_SOURCE_DIR}/inflate_fuzz.cpp DEPS oru_deflate)
if(ORU_FUZZ)
  # Coverage feedback from inside the codec, not only from the harness.
  target_compile_options(oru_deflate PRIVATE -fsanitize=fuzzer-no-link)
endif()
