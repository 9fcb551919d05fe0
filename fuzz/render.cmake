# render: a document description into the block render, the markers and the border groups.
oru_fuzz(render ${CMAKE_CURRENT_LIST_DIR}/render_fuzz.cpp DEPS oru_render)
