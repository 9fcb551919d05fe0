oru_fuzz(json ${CMAKE_CURRENT_SOURCE_DIR}/json_fuzz.cpp DEPS oru_i18n oru_json)
