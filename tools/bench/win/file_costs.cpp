// The cost of each file call that the deletion passes make, in the states they meet it in,
// for finding where the passes' time goes.
//     file_costs FOLDER
// FOLDER (ending in a backslash) holds Folder0001 to Folder1000, each with File01.dat to
// File10.dat, as the deletion benchmark makes them. Everything in it is deleted.
// Prints one line per sample of 100 calls: "<call> <microseconds per call>".
#include <windows.h>
#include <winternl.h>
#include <stdio.h>
#include "base/text.h"

namespace {

enum { kFolders = 1000, kSample = 100 };

LARGE_INTEGER g_frequency;
const char* g_base;

double Now()
{
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return (double)t.QuadPart * 1e6 / (double)g_frequency.QuadPart;
}

// Path of folder d (1-based) of the given name pattern, with file f (0: none).
void MakePath(char* out, size_t size, const char* folder, int d, int f)
{
    char name[64];
    FormatText(name, sizeof name, "%s%04d", folder, d);
    CopyText(out, size, g_base);
    AppendText(out, size, name);
    if (f) {
        FormatText(name, sizeof name, "\\File%02d.dat", f);
        AppendText(out, size, name);
    }
}

// Times call once for each folder 1..kFolders, in samples of kSample calls.
template <typename F>
void Measure(const char* what, F call)
{
    for (int first = 1; first <= kFolders; first += kSample) {
        double start = Now();
        for (int d = first; d < first + kSample; ++d) call(d);
        printf("%s %.2f\n", what, (Now() - start) / kSample);
    }
}

// The deletion's own calls on an entry's handle, each with the open and close around it, on
// file 2 of each folder (deleted by the last). The differences to the bare open and close
// are what each call costs.
typedef NTSTATUS(NTAPI* ObjectQueryCall)(HANDLE, OBJECT_INFORMATION_CLASS, PVOID, ULONG, PULONG);
typedef NTSTATUS(NTAPI* QueryFileCall)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, FILE_INFORMATION_CLASS);

HANDLE OpenItself(const char* path)
{
    return CreateFileA(path, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, NULL);
}

void MeasureHandleCalls(char* p, size_t size)
{
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    ObjectQueryCall objectQuery = (ObjectQueryCall)(void*)GetProcAddress(ntdll, "NtQueryObject");
    QueryFileCall queryFile = (QueryFileCall)(void*)GetProcAddress(ntdll, "NtQueryInformationFile");
    if (!objectQuery || !queryFile) return;
    Measure("CreateFileA+CloseHandle:entry-opened-itself", [&](int d) {
        MakePath(p, size, "Folder", d, 2);
        CloseHandle(OpenItself(p));
    });
    Measure("CreateFileA+NtQueryObject(name)+CloseHandle:entry-opened-itself", [&](int d) {
        MakePath(p, size, "Folder", d, 2);
        HANDLE h = OpenItself(p);
        struct {
            OBJECT_NAME_INFORMATION info;
            WCHAR room[MAX_PATH * 2];
        } name;
        ULONG got;
        objectQuery(h, ObjectNameInformation, &name, sizeof name, &got);
        CloseHandle(h);
    });
    Measure("CreateFileA+NtQueryInformationFile(attributes)+CloseHandle:entry-opened-itself", [&](int d) {
        MakePath(p, size, "Folder", d, 2);
        HANDLE h = OpenItself(p);
        FILE_ATTRIBUTE_TAG_INFO tagged;
        IO_STATUS_BLOCK status;
        queryFile(h, &status, &tagged, sizeof tagged, FileAttributeTagInformation);
        CloseHandle(h);
    });
    Measure("CreateFileA+SetFileInformationByHandle(deletion)+CloseHandle:entry-opened-itself", [&](int d) {
        MakePath(p, size, "Folder", d, 2);
        HANDLE h = OpenItself(p);
        FILE_DISPOSITION_INFO disposition;
        disposition.DeleteFile = TRUE;
        SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition);
        CloseHandle(h);
    });
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: file_costs FOLDER\n");
        return 2;
    }
    QueryPerformanceFrequency(&g_frequency);
    g_base = argv[1];
    char p[MAX_PATH];
    Measure("GetFileAttributesA:existing-file", [&](int d) {
        MakePath(p, sizeof p, "Folder", d, 1);
        GetFileAttributesA(p);
    });
    Measure("RemoveDirectoryA:folder-not-empty", [&](int d) {
        MakePath(p, sizeof p, "Folder", d, 0);
        RemoveDirectoryA(p);
    });
    Measure("SetFileAttributesA:existing-file", [&](int d) {
        MakePath(p, sizeof p, "Folder", d, 1);
        SetFileAttributesA(p, 0);
    });
    Measure("DeleteFileA:existing-file", [&](int d) {
        MakePath(p, sizeof p, "Folder", d, 1);
        DeleteFileA(p);
    });
    Measure("GetFileAttributesA:missing-file-in-folder", [&](int d) {
        MakePath(p, sizeof p, "Folder", d, 1);
        GetFileAttributesA(p);
    });
    Measure("SetFileAttributesA:missing-file-in-folder", [&](int d) {
        MakePath(p, sizeof p, "Folder", d, 1);
        SetFileAttributesA(p, 0);
    });
    Measure("DeleteFileA:missing-file-in-folder", [&](int d) {
        MakePath(p, sizeof p, "Folder", d, 1);
        DeleteFileA(p);
    });
    Measure("GetFileAttributesA:entry-in-missing-folder-among-1000", [&](int d) {
        MakePath(p, sizeof p, "Missing", d, 1);
        GetFileAttributesA(p);
    });
    MeasureHandleCalls(p, sizeof p);
    for (int d = 1; d <= kFolders; ++d)
        for (int f = 2; f <= 10; ++f) {
            MakePath(p, sizeof p, "Folder", d, f);
            DeleteFileA(p);
        }
    Measure("SetFileAttributesA:existing-folder", [&](int d) {
        MakePath(p, sizeof p, "Folder", d, 0);
        SetFileAttributesA(p, 0);
    });
    Measure("RemoveDirectoryA:empty-folder", [&](int d) {
        MakePath(p, sizeof p, "Folder", d, 0);
        RemoveDirectoryA(p);
    });
    Measure("GetFileAttributesA:entry-in-missing-folder-alone", [&](int d) {
        MakePath(p, sizeof p, "Missing", d, 1);
        GetFileAttributesA(p);
    });
    return 0;
}
