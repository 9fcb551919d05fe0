oru_fuzz(styles ${CMAKE_CURRENT_SOURCE_DIR}/styles_fuzz.cpp DEPS oru_styles)
