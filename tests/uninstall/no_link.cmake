# SERIAL: the prefix's real registry, temporary folder and restart list.
bramix_test(no_link_test SOURCES no_link_test.cpp SERIAL DEPENDS uninstall)
