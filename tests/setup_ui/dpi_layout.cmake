# The dialogs' layout at the screen's resolution: 96 DPI in the project's prefix, then
# 120, 144 and 192 DPI in a prefix of the test's own (tools/dpi-run.sh), since Wine takes
# the resolution from the registry only when its server starts.
bramix_test(dpi_layout_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/dpi_layout_test.cpp
  $<TARGET_OBJECTS:bramix_resources> LIBS setup_ui_test_support SERIAL)
add_test(NAME dpi_layout_test_high
  COMMAND ${CMAKE_SOURCE_DIR}/tools/dpi-run.sh --arch=${CMAKE_SYSTEM_PROCESSOR} $<TARGET_FILE:dpi_layout_test> 120 144 192)
set_tests_properties(dpi_layout_test_high PROPERTIES TIMEOUT 600)
