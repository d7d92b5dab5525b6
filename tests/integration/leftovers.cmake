# SERIAL: a set-up and an uninstall on the prefix's real registry and special folders.
bramix_test(leftovers_test SOURCES leftovers_test.cpp FAMILIES SERIAL DEPENDS uninstall install_helper)
