bramix_test(manifest_test SOURCES manifest_test.cpp DEPENDS uninstall)
