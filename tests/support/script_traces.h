// What any version of the uninstaller may leave of its self-removal script, wherever it
// may put it: for the checks that an uninstall wrote no script, or left none behind.
#pragma once
#include <string>
#include <vector>

// The scripts ("Uninstall_Qyx.Bat", "Uninstall_Qyx1.Bat" ...) and script folders ("Qyx"
// and eight hex digits) in the user's temporary folder as this process sees it (TMP,
// TEMP: a test's own, while it sets one), in the system's temporary folder (the Windows
// folder's "Temp") and in the Windows folder itself, and in each further folder given;
// full paths, sorted.
std::vector<std::string> ScriptTraces(const std::vector<std::string>& moreFolders = {});

// Waits until ScriptTraces finds nothing (a script runs on after its program has ended,
// on cores shared with other work); returns what is still there at the timeout.
std::vector<std::string> ScriptTracesLeft(unsigned long timeoutMs = 60000,
                                          const std::vector<std::string>& moreFolders = {});

// While it lives, the system's temporary folder (the Windows folder's "Temp") is a file:
// no uninstaller of the NT family can make its script there. Put back when it ends. For
// tests holding the temp_folders lock only.
class MachineTempBlocked {
public:
    MachineTempBlocked();
    ~MachineTempBlocked();
    MachineTempBlocked(const MachineTempBlocked&) = delete;
    MachineTempBlocked& operator=(const MachineTempBlocked&) = delete;
    bool Blocked() const { return blocked_; }

private:
    std::string temp_, aside_;
    bool moved_ = false, blocked_ = false;
};
