// What an installation of the program leaves in the prefix, by the tests' own list: the
// program's keys and links, the associations that name its types, its shell extension's
// entries, its "Open with" and Default apps entries. Whole-program tests take their "before" picture only where this finds
// nothing, and remove what they made with RemoveProductTraces, never with the program's
// own removal: a fault of that would otherwise become part of every later baseline.
#pragma once
#include <string>
#include <vector>

// Each trace as "HKCR\<key>", "HKLM\<key>", "HKCU\<key>", "HKLM\<key> [<value>]" or the
// full path of a link or program group; sorted.
std::vector<std::string> ProductTraces();

// Deletes every trace that ProductTraces finds.
void RemoveProductTraces();

// The folders that an uninstall on the NT family moves files in use into, for deletion at
// the next restart, in the root of drive C: (the tests' volume); full paths.
std::vector<std::string> HoldingFolders();
