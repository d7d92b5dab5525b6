bramix_test(safe_delete_test SOURCES safe_delete_test.cpp FAMILIES)
