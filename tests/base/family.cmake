# The family test against a compatibility layer, faked by a hook on this program's own
# import of GetVersionExA: alone in its program, so that nothing asks the family first.
bramix_test(family_test SOURCES family_test.cpp ${CMAKE_SOURCE_DIR}/tests/setup_ui/import_hook.cpp FAMILIES)
