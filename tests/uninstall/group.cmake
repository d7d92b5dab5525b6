# SERIAL: the prefix's real registry and special folders.
bramix_test(group_test SOURCES group_test.cpp FAMILIES SERIAL DEPENDS uninstall install_helper)
