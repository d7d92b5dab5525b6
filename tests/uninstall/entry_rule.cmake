bramix_test(entry_rule_test SOURCES entry_rule_test.cpp FAMILIES)
