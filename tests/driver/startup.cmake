# Start-up with language modules and files in a folder of the test's own; the
# program's resources are linked in, so that the test executable is the program module.
bramix_test(startup_test SOURCES startup_test.cpp ${CMAKE_SOURCE_DIR}/tests/setup_ui/import_hook.cpp $<TARGET_OBJECTS:bramix_resources>
            DEPENDS german_module rtl_module)
