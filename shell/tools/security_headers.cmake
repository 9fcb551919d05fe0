# The host's security headers as JSON (security-headers.json in the build folder), for the page's
# static server (tools/serve-lib.mjs): written by the host's own code over the embedded page, and
# refreshed whenever the host is built, so the page tests cannot drift from what the host sends.
set_source_files_properties(${ORU_ASSETS_CPP} PROPERTIES GENERATED TRUE OBJECT_DEPENDS ${ORU_ASSETS_BLOB})
add_executable(oru_security_headers_json EXCLUDE_FROM_ALL ${CMAKE_CURRENT_SOURCE_DIR}/tools/security_headers_json.cpp ${ORU_ASSETS_CPP})
add_dependencies(oru_security_headers_json oru_embedded_assets)
target_link_libraries(oru_security_headers_json PRIVATE oru_shell)
set_target_properties(oru_security_headers_json PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

# Built with the host by `make host`, once the page is there (see gtk.cmake).
add_custom_target(oru_security_headers
  COMMAND oru_security_headers_json ${CMAKE_BINARY_DIR}/security-headers.json
  BYPRODUCTS ${CMAKE_BINARY_DIR}/security-headers.json
  COMMENT "Writing the host's security headers for the page's static server")
if(TARGET oru-writer)
  add_dependencies(oru-writer oru_security_headers)
endif()
