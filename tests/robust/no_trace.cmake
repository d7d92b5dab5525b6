# Set-up and uninstall leave no trace, and finish what a first run could not. SERIAL: the
# prefix's real registry, special folders, files and windows.
bramix_test(no_trace_test SOURCES no_trace_test.cpp FAMILIES SERIAL DEPENDS uninstall)
