// Deletions left for the next restart: what the passes could not delete because it stayed
// in use.
#pragma once
#include <stdio.h>
#include "uninstall/entry_rule.h"

// Leaves the listed files that the scope allows and that are still there (in use) for
// deletion at the next restart: on the NT family moved first into a holding folder of the
// uninstaller's own, on the 9x family through wininit.ini. What cannot be left so is noted
// as undone. True when files were moved out of the program folder, so that the folders they
// were in can go now. Without a message.
bool ScheduleLeftovers(FILE* list, DeletionScope& scope);
