// Helpers for whole-program uninstall tests: an installation folder of the test's own
// with a set-up applied from it, the uninstaller run quietly or answered through its
// boxes, and what it leaves in the registry, the folder and the temporary folder.
#pragma once
#include <windows.h>
#include <set>
#include <string>
#include <vector>
#include "support/process.h"
#include "support/restart_list.h"
#include "support/tempfolder.h"

// Every key and value of the keys set-up writes and uninstall deletes (machine key, uninstall
// entry and settings key included), one line each.
std::set<std::string> RegistrySnapshot();

// A box of that process, once one shows; NULL when the process ends or the time is up.
HWND WaitForBoxOf(HANDLE process, DWORD timeoutMs);

class WholeRun {
public:
    WholeRun();
    ~WholeRun();  // deletions left for the next restart are forgotten
    WholeRun(const WholeRun&) = delete;
    WholeRun& operator=(const WholeRun&) = delete;

    // The real uninstaller (or another program given) as "uninstall.exe" in folder, the
    // list and the files it names, and a set-up with every choice applied from there.
    // False, with a failure added, when set-up did not succeed.
    bool Install(const std::string& folder, const std::string& list, const std::vector<std::string>& files,
                 const std::string& program = BuiltProgram());

    // Starts "uninstall.exe /uninstall /s" in folder.
    HANDLE StartQuietly(const std::string& folder) const;
    // Runs it and waits for its end: its exit code, or ~0u when it did not end in time.
    // Adds a failure when it showed a box.
    DWORD RunQuietly(const std::string& folder) const;

    // True once the self-removal script has ended (the test's temporary folder is empty).
    bool ScriptEnded() const;

    const TempFolder& Temp() const { return temp_; }

private:
    ScopedWindowsVersion family_{"uninstall.exe", nullptr};
    ScopedWindowsVersion helperFamily_{"install_helper.exe", nullptr};
    TempFolder temp_;
    // A temporary folder of the test's own: whatever a run leaves there shows.
    const std::string tmp_;
    ScopedEnvironment tmpVariable_{"TMP", tmp_};
    ScopedEnvironment tempVariable_{"TEMP", tmp_};
};

// windowed_program.exe (or a copy of it) running with a window of its own, which logs to
// log what happens to it ("shown", "asked to close", "closed"); one that stays declines to
// close when asked. Started by commandLine in folder; waited for until its window shows.
class WindowedProgram {
public:
    WindowedProgram(const std::string& commandLine, const std::string& folder, const std::string& log, bool stays);
    ~WindowedProgram() { End(); }
    WindowedProgram(const WindowedProgram&) = delete;
    WindowedProgram& operator=(const WindowedProgram&) = delete;

    DWORD Id() const { return process_ ? GetProcessId(process_) : 0; }
    bool Running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }
    std::string Log() const { return ReadFile(log_); }
    // Waits for its own end.
    bool Ended(DWORD timeoutMs) const { return process_ && WaitForSingleObject(process_, timeoutMs) == WAIT_OBJECT_0; }
    // Ends it, as its user would by closing it some other way.
    void End();

private:
    std::string log_;
    HANDLE process_ = NULL;
};
