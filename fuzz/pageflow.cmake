# pageflow: a flow request as the page sends it (pageflow.flow) into the page-flow algorithm.
oru_fuzz(pageflow ${CMAKE_CURRENT_LIST_DIR}/pageflow_fuzz.cpp DEPS oru_pageflow)
