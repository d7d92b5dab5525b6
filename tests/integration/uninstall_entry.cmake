add_executable(uninstall_entry_probe uninstall_entry_probe.cpp)
target_link_libraries(uninstall_entry_probe PRIVATE bramix bramix_resources)

# The program's resources (strings, version information) are linked in.
bramix_test(uninstall_entry_test SOURCES uninstall_entry_test.cpp $<TARGET_OBJECTS:bramix_resources>
  DEPENDS uninstall_entry_probe LOCKS drive_letters)
