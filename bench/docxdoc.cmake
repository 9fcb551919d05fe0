# bench_docxdoc: the DOCX adapter's open, save and save after one edit on generated 100- and
# 500-page documents, against the office suite's headless docx -> docx conversion of the same files.
# The adapter is linked in once its library has the open (and then the save) side; until then the
# program times the sample and the office suite only, so that the build never waits on it.
add_executable(bench_docxdoc ${CMAKE_CURRENT_LIST_DIR}/docxdoc_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/support/adapter_bench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support/sample_outline.cpp ${CMAKE_CURRENT_LIST_DIR}/support/sample_docx.cpp)
target_include_directories(bench_docxdoc PRIVATE ${ORU_SOURCE_ROOT}/core ${ORU_SOURCE_ROOT})
target_link_libraries(bench_docxdoc PRIVATE oru_docx oru_model)
if(TARGET oru_docxdoc)
  file(GLOB bench_docxdoc_sources ${ORU_SOURCE_ROOT}/core/docxdoc/*.cpp)
  set(bench_docxdoc_open 0)
  set(bench_docxdoc_save 0)
  foreach(f ${bench_docxdoc_sources})
    file(READ ${f} text)
    if(text MATCHES "OpenResult[ \t\n]+open[ \t\n]*\\(")
      set(bench_docxdoc_open 1)
    endif()
    if(text MATCHES "SaveResult[ \t\n]+save[ \t\n]*\\(")
      set(bench_docxdoc_save 1)
    endif()
  endforeach()
  if(bench_docxdoc_open)
    target_link_libraries(bench_docxdoc PRIVATE oru_docxdoc)
  endif()
  target_compile_definitions(bench_docxdoc PRIVATE ORU_HAVE_DOCXDOC_OPEN=${bench_docxdoc_open}
    ORU_HAVE_DOCXDOC_SAVE=${bench_docxdoc_save})
endif()
