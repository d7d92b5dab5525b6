# SERIAL: set-up and the uninstall look for links in the prefix's own special folders.
bramix_test(default_apps_test SOURCES default_apps_test.cpp LIBS bramix_resources FAMILIES SERIAL)
