bramix_test(icons_test SOURCES icons_test.cpp DEPENDS uninstall)
