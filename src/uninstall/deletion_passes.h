// The deletion passes over the list file.
#pragma once
#include <stdio.h>
#include "uninstall/entry_rule.h"

// Passes over the whole list until one deletes nothing: a folder listed before its files
// goes in a later pass. Only what the scope allows is touched.
void DeleteListedEntries(FILE* list, DeletionScope& scope);
