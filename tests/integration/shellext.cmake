# The tests put "qyxext.dll" beside the test programs, and register it in their sandbox.
bramix_test(shellext_test SOURCES shellext_test.cpp FAMILIES LOCKS test_programs)
