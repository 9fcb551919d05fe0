oru_fuzz(opc ${CMAKE_CURRENT_SOURCE_DIR}/opc_fuzz.cpp DEPS oru_opc)
if(ORU_FUZZ)
  # Coverage feedback from inside the package reader, not only from the harness.
  target_compile_options(oru_opc PRIVATE -fsanitize=fuzzer-no-link)
endif()
