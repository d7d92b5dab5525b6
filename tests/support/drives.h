// The Unix side of the prefix, for tests that need a program in the root of a drive:
// Unix paths, Unix programs and a spare drive letter mapped to a folder.
#pragma once
#include <functional>
#include <string>

// The Unix path of a Windows path, "" when there is none.
std::string UnixPath(const std::string& windowsPath);

// Starts a Unix program; Wine gives no process handle to wait on, so done tells when the
// program's work shows (up to timeoutMs).
bool RunUnix(const std::string& commandLine, const std::function<bool()>& done, unsigned long timeoutMs = 10000);

// A spare drive letter mapped to a folder: the prefix's dosdevices link, removed again
// at the end.
class MappedDrive {
public:
    explicit MappedDrive(const std::string& folder);
    ~MappedDrive();
    MappedDrive(const MappedDrive&) = delete;
    MappedDrive& operator=(const MappedDrive&) = delete;
    const std::string& Root() const { return root_; }  // "Q:\", or "" when none was made

private:
    std::string link_;
    std::string root_;
};
