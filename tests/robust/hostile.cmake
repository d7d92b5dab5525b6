# Hostile input across the program; the whole-program row starts uninstall.exe.
# app_defaults: one test starts the built "uninstall.exe", whose reported Windows version
# the whole-program tests set by that name.
bramix_test(hostile_test SOURCES hostile_test.cpp DEPENDS uninstall LOCKS app_defaults)
