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

// A Unix symbolic link, made and removed from the Unix side (through Windows calls Wine
// would reach its target). Wine shows a link to a folder as a folder with
// FILE_ATTRIBUTE_REPARSE_POINT, and a link to a file as a plain file.
class UnixSymlink {
public:
    UnixSymlink(const std::string& link, const std::string& target);
    ~UnixSymlink();
    UnixSymlink(const UnixSymlink&) = delete;
    UnixSymlink& operator=(const UnixSymlink&) = delete;
    bool Made() const { return made_; }

private:
    std::string link_, unixLink_;
    bool made_ = false;
};
