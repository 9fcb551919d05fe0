oru_fuzz(i18n_json ${CMAKE_CURRENT_SOURCE_DIR}/i18n_json_fuzz.cpp DEPS oru_i18n)
