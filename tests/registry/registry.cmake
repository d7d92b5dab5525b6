# The import hook counts the registry calls of a tree deletion.
bramix_test(registry_test SOURCES registry_test.cpp ${CMAKE_SOURCE_DIR}/tests/setup_ui/import_hook.cpp FAMILIES)
