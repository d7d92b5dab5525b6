# The import hook counts the registry calls of a tree deletion.
bramix_test(registry_test SOURCES registry_test.cpp ${CMAKE_SOURCE_DIR}/tests/setup_ui/import_hook.cpp FAMILIES)
# NT 4.0 as well: of the NT family, it alone has a classes root that is the machine's own.
add_custom_command(TARGET registry_test POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:registry_test>
          $<TARGET_FILE_DIR:registry_test>/registry_test_nt4.exe)
add_test(NAME registry_test_nt4
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE_DIR:registry_test>/registry_test_nt4.exe)
set_tests_properties(registry_test_nt4 PROPERTIES TIMEOUT 300)
