// The deletions left for the next restart, as the system keeps them: the NT family's
// PendingFileRenameOperations, the 9x family's "[rename]" section of wininit.ini.
#pragma once
#include <string>
#include <utility>
#include <vector>

std::string WininitPath();

// The NT family's pending operations, in their order: pairs of a source (its "\??\"
// prefix removed) and a target, empty for a deletion.
std::vector<std::pair<std::string, std::string>> PendingOperations();

// The deletions pending for the next restart, in their order: the NT family's list (its
// "\??\" prefix removed), or the paths of the "NUL=" lines of wininit.ini's [rename]
// section on the 9x family.
std::vector<std::string> RestartDeletions();

// Deletions left for the next restart by a test must not reach the prefix's next start.
void ForgetRestartDeletions();
