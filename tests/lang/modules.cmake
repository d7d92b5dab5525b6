bramix_language_module(german_module german_module ${CMAKE_CURRENT_SOURCE_DIR}/modules/german.rc)
add_dependencies(german_module bramix_icons)
bramix_language_module(hostile_module hostile_module ${CMAKE_CURRENT_SOURCE_DIR}/modules/hostile.rc)
# The German module's resources in a DLL whose entry point, once run, leaves
# "<its path>.loaded": a module whose code must never run.
add_library(marking_module SHARED ${CMAKE_SOURCE_DIR}/tests/driver/planted_dll.c ${CMAKE_CURRENT_SOURCE_DIR}/modules/german.rc)
set_target_properties(marking_module PROPERTIES OUTPUT_NAME qyxlng PREFIX "" SUFFIX ".dll"
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/marking_module)
target_include_directories(marking_module PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/src/resources)
target_link_options(marking_module PRIVATE -Wl,--kill-at)
add_dependencies(marking_module bramix_icons)
