bramix_test(undone_report_test SOURCES undone_report_test.cpp)
# SERIAL: the removal of the links uses the prefix's real special folders.
bramix_test(shell_notice_test SOURCES shell_notice_test.cpp SERIAL)

# The uninstaller as a test build that ends itself between two of its steps, and a program
# with a window that stands in for the product's own programs.
add_executable(uninstall_stoppable WIN32 stoppable_main.cpp)
target_link_libraries(uninstall_stoppable PRIVATE bramix bramix_resources)
add_executable(windowed_program WIN32 windowed_program.cpp)
target_link_libraries(windowed_program PRIVATE bramix_options)

# SERIAL: the prefix's real registry, special folders, temporary folder and windows.
bramix_test(interrupted_uninstall_test SOURCES interrupted_uninstall_test.cpp whole_run.cpp FAMILIES SERIAL
  DEPENDS uninstall_stoppable install_helper shim_cmd boxmark)
# Every moment of the run is a whole uninstall and its second run.
set_tests_properties(interrupted_uninstall_test interrupted_uninstall_test_9x PROPERTIES TIMEOUT 1200)
bramix_test(running_programs_test SOURCES running_programs_test.cpp whole_run.cpp FAMILIES SERIAL
  DEPENDS uninstall windowed_program install_helper shim_cmd boxmark)
bramix_test(undone_test SOURCES undone_test.cpp whole_run.cpp FAMILIES SERIAL
  DEPENDS uninstall windowed_program install_helper shim_cmd boxmark)
