# The GTK backend and the executable. Included from shell/CMakeLists.txt when WebKitGTK is found.
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/src/gtk/bridge.js ORU_BRIDGE_JS)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/src/gtk/bridge_script.cpp.in ${CMAKE_CURRENT_BINARY_DIR}/bridge_script.cpp @ONLY)

add_library(oru_shell_gtk STATIC src/gtk/gtk_platform.cpp ${CMAKE_CURRENT_BINARY_DIR}/bridge_script.cpp)
target_link_libraries(oru_shell_gtk PUBLIC oru_shell PkgConfig::ORU_WEBKIT)
# GLib's headers cast function pointers in ways -Wextra dislikes.
target_compile_options(oru_shell_gtk PRIVATE -Wno-cast-function-type)

add_executable(oru-writer src/main.cpp ${ORU_ASSETS_CPP})
add_dependencies(oru-writer oru_embedded_assets)
set_source_files_properties(${ORU_ASSETS_CPP} PROPERTIES GENERATED TRUE OBJECT_DEPENDS ${ORU_ASSETS_BLOB})
target_link_libraries(oru-writer PRIVATE oru_shell_gtk)

# A screenshot of the whole X display, for looking at the window under Xvfb.
add_executable(oru_screenshot tools/screenshot.cpp)
target_link_libraries(oru_screenshot PRIVATE PkgConfig::ORU_WEBKIT)
set_target_properties(oru_screenshot PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

# The real backend under a virtual display: the page in a window, launch files, links, window state.
find_program(ORU_XVFB_RUN xvfb-run)
add_executable(shell_gtk_tests tests/gtk_test.cpp ${ORU_ASSETS_CPP})
add_dependencies(shell_gtk_tests oru_embedded_assets)
target_link_libraries(shell_gtk_tests PRIVATE oru_shell_gtk GTest::gtest GTest::gtest_main)
target_include_directories(shell_gtk_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
if(ORU_XVFB_RUN)
  add_test(NAME shell_gtk_tests COMMAND ${ORU_XVFB_RUN} -a $<TARGET_FILE:shell_gtk_tests>)
  set_tests_properties(shell_gtk_tests PROPERTIES TIMEOUT 120
    ENVIRONMENT "ORU_BUILD_DIR=${CMAKE_BINARY_DIR};ORU_SOURCE_DIR=${ORU_SOURCE_ROOT}")
endif()
