# SERIAL: the prefix's real restart list and the root of drive C:.
bramix_test(restart_test SOURCES restart_test.cpp SERIAL DEPENDS uninstall boxmark)
