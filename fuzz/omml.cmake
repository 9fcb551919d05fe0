oru_fuzz(omml ${CMAKE_CURRENT_SOURCE_DIR}/omml_fuzz.cpp DEPS oru_omml)
if(ORU_FUZZ)
  # Coverage feedback needs the library instrumented too, not only the harness.
  target_compile_options(oru_omml PRIVATE -fsanitize=fuzzer-no-link)
endif()
