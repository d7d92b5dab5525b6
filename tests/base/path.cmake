bramix_test(path_test SOURCES path_test.cpp text_test.cpp FAMILIES)
# The same tests in a process whose ANSI code page is 932: Wine takes it from the locale,
# compiled here into the build folder (not installed), and the tests assert that they got it.
set(BRAMIX_LOCALES ${CMAKE_BINARY_DIR}/locale)
add_custom_command(OUTPUT ${BRAMIX_LOCALES}/ja_JP.UTF-8/LC_CTYPE
  COMMAND ${CMAKE_COMMAND} -E make_directory ${BRAMIX_LOCALES}
  # localedef may end with a warning status and still have made the locale.
  COMMAND sh -c "localedef -i ja_JP -f UTF-8 '${BRAMIX_LOCALES}/ja_JP.UTF-8' >/dev/null 2>&1; test -e '${BRAMIX_LOCALES}/ja_JP.UTF-8/LC_CTYPE'"
  VERBATIM)
add_custom_target(ja_locale ALL DEPENDS ${BRAMIX_LOCALES}/ja_JP.UTF-8/LC_CTYPE)
add_test(NAME path_test_cp932 COMMAND path_test)
set_tests_properties(path_test_cp932 PROPERTIES TIMEOUT 300
  ENVIRONMENT "LOCPATH=${BRAMIX_LOCALES};LC_ALL=ja_JP.UTF-8;BRAMIX_EXPECTED_CODE_PAGE=932")
