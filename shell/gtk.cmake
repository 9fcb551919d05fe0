# The GTK backend and the executable. Included from shell/CMakeLists.txt when WebKitGTK is found.
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/src/gtk/bridge.js ORU_BRIDGE_JS)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/src/gtk/bridge_script.cpp.in ${CMAKE_CURRENT_BINARY_DIR}/bridge_script.cpp @ONLY)

add_library(oru_shell_gtk STATIC src/gtk/gtk_platform.cpp src/gtk/probe.cpp ${CMAKE_CURRENT_BINARY_DIR}/bridge_script.cpp)
target_link_libraries(oru_shell_gtk PUBLIC oru_shell PkgConfig::ORU_WEBKIT)
# GLib's headers cast function pointers in ways -Wextra dislikes.
target_compile_options(oru_shell_gtk PRIVATE -Wno-cast-function-type)

# The executable and the GTK tests embed the built page, so they are left out of the default
# build: `make host` builds them once, after the page (no second compile of the embedded files).
add_executable(oru-writer EXCLUDE_FROM_ALL src/main.cpp ${ORU_ASSETS_CPP})
add_dependencies(oru-writer oru_embedded_assets)
set_source_files_properties(${ORU_ASSETS_CPP} PROPERTIES GENERATED TRUE OBJECT_DEPENDS ${ORU_ASSETS_BLOB})
target_link_libraries(oru-writer PRIVATE oru_shell_gtk)
# The developer probe (src/gtk/probe.h) through which end-to-end tests look into the page; a
# distributed build turns it off and then has no trace of it.
option(ORU_HOST_PROBE "Build the developer probe into oru-writer" ON)
if(ORU_HOST_PROBE)
  target_compile_definitions(oru-writer PRIVATE ORU_HOST_PROBE=1)
endif()

# A screenshot of the whole X display, for looking at the window under Xvfb.
pkg_check_modules(ORU_X11 REQUIRED IMPORTED_TARGET x11)
add_executable(oru_screenshot tools/screenshot.cpp)
target_link_libraries(oru_screenshot PRIVATE PkgConfig::ORU_WEBKIT PkgConfig::ORU_X11)
set_target_properties(oru_screenshot PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

# The real backend under a virtual display: the page in a window, launch files, links, window state.
find_program(ORU_XVFB_RUN xvfb-run)
add_executable(shell_gtk_tests EXCLUDE_FROM_ALL tests/gtk_test.cpp ${ORU_ASSETS_CPP})
add_dependencies(shell_gtk_tests oru_embedded_assets)
target_link_libraries(shell_gtk_tests PRIVATE oru_shell_gtk GTest::gtest GTest::gtest_main)
target_include_directories(shell_gtk_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
if(ORU_XVFB_RUN)
  add_test(NAME shell_gtk_tests COMMAND ${ORU_XVFB_RUN} -a $<TARGET_FILE:shell_gtk_tests>)
  set_tests_properties(shell_gtk_tests PROPERTIES TIMEOUT 120
    ENVIRONMENT "ORU_BUILD_DIR=${CMAKE_BINARY_DIR};ORU_SOURCE_DIR=${ORU_SOURCE_ROOT}")
endif()

# The built executable end to end: started as its own process under a virtual display with two
# documents on its command line, looked into through the developer probe, and photographed into
# the test output folder.
add_executable(shell_host_e2e_tests EXCLUDE_FROM_ALL tests/host_e2e_test.cpp)
target_link_libraries(shell_host_e2e_tests PRIVATE oru_shell PkgConfig::ORU_WEBKIT GTest::gtest GTest::gtest_main)
target_include_directories(shell_host_e2e_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(shell_host_e2e_tests PRIVATE ORU_WRITER_EXE="$<TARGET_FILE:oru-writer>"
                           ORU_SCREENSHOT_EXE="$<TARGET_FILE:oru_screenshot>")
add_dependencies(shell_host_e2e_tests oru-writer oru_screenshot)
if(NOT ORU_HOST_PROBE)
  add_test(NAME shell_host_e2e COMMAND ${CMAKE_COMMAND} -E echo "note: shell_host_e2e skipped: oru-writer is built without ORU_HOST_PROBE")
elseif(ORU_XVFB_RUN)
  add_test(NAME shell_host_e2e COMMAND ${ORU_XVFB_RUN} -a -s "-screen 0 1400x1000x24" $<TARGET_FILE:shell_host_e2e_tests>)
  set_tests_properties(shell_host_e2e PROPERTIES TIMEOUT 90
    ENVIRONMENT "ORU_BUILD_DIR=${CMAKE_BINARY_DIR};ORU_SOURCE_DIR=${ORU_SOURCE_ROOT}")
else()
  add_test(NAME shell_host_e2e COMMAND ${CMAKE_COMMAND} -E echo "note: shell_host_e2e skipped: xvfb-run is missing (scripts/deps.sh test)")
endif()
