# bench_odtdoc: the ODT adapter's open, save and save after one edit on generated 100- and
# 500-page documents, against the office suite's headless odt -> odt conversion of the same files.
# The adapter is linked in once its library has the open (and then the save) side; until then the
# program times the sample and the office suite only, so that the build never waits on it.
add_executable(bench_odtdoc ${CMAKE_CURRENT_LIST_DIR}/odtdoc_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/support/adapter_bench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support/sample_outline.cpp ${CMAKE_CURRENT_LIST_DIR}/support/sample_odt.cpp)
target_include_directories(bench_odtdoc PRIVATE ${ORU_SOURCE_ROOT}/core ${ORU_SOURCE_ROOT})
target_link_libraries(bench_odtdoc PRIVATE oru_odt oru_model)
if(TARGET oru_odtdoc)
  file(GLOB bench_odtdoc_sources ${ORU_SOURCE_ROOT}/core/odtdoc/*.cpp)
  set(bench_odtdoc_open 0)
  set(bench_odtdoc_save 0)
  foreach(f ${bench_odtdoc_sources})
    file(READ ${f} text)
    if(text MATCHES "OpenResult[ \t\n]+open[ \t\n]*\\(")
      set(bench_odtdoc_open 1)
    endif()
    if(text MATCHES "SaveResult[ \t\n]+save[ \t\n]*\\(")
      set(bench_odtdoc_save 1)
    endif()
  endforeach()
  if(bench_odtdoc_open)
    target_link_libraries(bench_odtdoc PRIVATE oru_odtdoc)
  endif()
  target_compile_definitions(bench_odtdoc PRIVATE ORU_HAVE_ODTDOC_OPEN=${bench_odtdoc_open}
    ORU_HAVE_ODTDOC_SAVE=${bench_odtdoc_save})
endif()
