// Deletions left for the next restart: what the passes could not delete because it stayed
// in use.
#pragma once
#include <stdio.h>
#include "uninstall/entry_rule.h"

// Schedules the listed files that the scope allows and that are still there (in use), then,
// when there was any, the listed folders from the deepest up and the program folder itself.
// Nothing is scheduled when no listed file stayed. Without a message.
void ScheduleLeftovers(FILE* list, DeletionScope& scope);
