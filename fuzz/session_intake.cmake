oru_fuzz(session_intake ${CMAKE_CURRENT_SOURCE_DIR}/session_intake_fuzz.cpp DEPS oru_session)
