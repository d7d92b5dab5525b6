#include "support/product_traces.h"
#include <windows.h>
#include <shlobj.h>
#include <algorithm>
#include "base/product.h"
#include "base/text.h"
#include "setup_ui/options.h"
#include "support/sandbox.h"
#include "support/shellfolders.h"
#include "support/tempfolder.h"

namespace {

const char kExtensionClass[] = "{B41DB860-8EE4-11D2-9906-E49FADC173CA}";
const char kApproved[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";
const char kRegisteredApplications[] = "Software\\RegisteredApplications";

struct Trace {
    HKEY root;      // NULL for a file or folder
    std::string path;
    std::string value;  // a value of the key, rather than the key
    std::string text;
    bool reported = true;  // false: removed, but left by the program's removal by design
};

// Whether a key holds any value or subkey.
bool HoldsAnything(HKEY root, const std::string& path)
{
    HKEY key;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD subkeys = 0, values = 0;
    RegQueryInfoKeyA(key, NULL, NULL, NULL, &subkeys, NULL, NULL, &values, NULL, NULL, NULL, NULL);
    RegCloseKey(key);
    return subkeys || values;
}

const char* RootName(HKEY root)
{
    return root == HKEY_CLASSES_ROOT ? "HKCR" : root == HKEY_LOCAL_MACHINE ? "HKLM" : "HKCU";
}

// Every extension that set-up may associate: the archive types', the volumes' and ".rev".
std::vector<std::string> Extensions()
{
    std::vector<std::string> out;
    for (const ArchiveType& type : ArchiveTypes) {
        std::string group = type.Extensions;
        size_t start = 0;
        for (size_t i = 1; i <= group.size(); ++i)
            if (i == group.size() || group[i] == '.') {
                out.push_back(group.substr(start, i - start));
                start = i;
            }
    }
    char volume[8];
    for (int n = 0; n < 100; ++n) {
        FormatText(volume, sizeof volume, ".q%02d", n);
        out.push_back(volume);
    }
    out.push_back(".rev");
    return out;
}

std::vector<Trace> Traces()
{
    std::vector<Trace> out;
    auto key = [&](HKEY root, const std::string& path) {
        if (KeyExists(root, path)) out.push_back({root, path, "", std::string(RootName(root)) + "\\" + path});
    };
    for (const char* k : {PRODUCT_FILE_TYPE, PRODUCT_ZIP_TYPE, PRODUCT_REV_TYPE}) key(HKEY_CLASSES_ROOT, k);
    key(HKEY_CLASSES_ROOT, std::string("CLSID\\") + kExtensionClass);
    // The one handler key named by the class outside the program's own types.
    key(HKEY_CLASSES_ROOT, std::string("exefile\\shellex\\PropertySheetHandlers\\") + kExtensionClass);
    auto value = [&](HKEY root, const std::string& path, const std::string& name) {
        DWORD type;
        std::string data;
        if (ReadValue(root, path, name, &type, &data))
            out.push_back({root, path, name, std::string(RootName(root)) + "\\" + path + " [" + name + "]"});
    };
    // An extension is the program's while it names one of the program's types; its list
    // of programs to open it with holds the types as values.
    for (const std::string& e : Extensions()) {
        std::string type = ReadString(HKEY_CLASSES_ROOT, e, "");
        if (type == PRODUCT_FILE_TYPE || type.compare(0, sizeof PRODUCT_FILE_TYPE, PRODUCT_FILE_TYPE ".") == 0)
            key(HKEY_CLASSES_ROOT, e);
        for (const char* t : {PRODUCT_FILE_TYPE, PRODUCT_ZIP_TYPE, PRODUCT_REV_TYPE})
            value(HKEY_CLASSES_ROOT, e + "\\OpenWithProgids", t);
    }
    key(HKEY_CLASSES_ROOT, "Applications\\" PRODUCT_MAIN_PROGRAM);
    value(HKEY_LOCAL_MACHINE, kRegisteredApplications, PRODUCT_FILE_TYPE);
    const char* handlers[][2] = {{"*", "ContextMenuHandlers"},       {"Folder", "ContextMenuHandlers"},
                                 {"Folder", "DragDropHandlers"},     {"Drive", "DragDropHandlers"},
                                 {"Directory", "ContextMenuHandlers"}, {"Directory", "DragDropHandlers"},
                                 {"exefile", "PropertySheetHandlers"}};
    // The shell extension's removal leaves its handler keys, empty, by design.
    for (auto& h : handlers) {
        std::string handler = std::string(h[0]) + "\\shellex\\" + h[1] + "\\" PRODUCT_FILE_TYPE;
        key(HKEY_CLASSES_ROOT, handler);
        if (!out.empty() && out.back().path == handler) out.back().reported = HoldsAnything(HKEY_CLASSES_ROOT, handler);
    }
    for (const char* k : {PRODUCT_MACHINE_KEY, PRODUCT_UNINSTALL_KEY, PRODUCT_APP_PATHS_KEY}) key(HKEY_LOCAL_MACHINE, k);
    key(HKEY_CURRENT_USER, PRODUCT_SETTINGS_KEY);
    value(HKEY_LOCAL_MACHINE, kApproved, kExtensionClass);
    for (int csidl : {CSIDL_DESKTOPDIRECTORY, CSIDL_STARTMENU, CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_COMMON_STARTMENU}) {
        std::string folder = SpecialFolder(csidl);
        if (!folder.empty() && PathExists(folder + "\\Bramix.lnk")) out.push_back({NULL, "", "", folder + "\\Bramix.lnk"});
    }
    for (int csidl : {CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS}) {
        std::string folder = SpecialFolder(csidl);
        if (!folder.empty() && PathExists(folder + "\\Bramix")) out.push_back({NULL, "", "", folder + "\\Bramix"});
    }
    return out;
}

} // namespace

std::vector<std::string> ProductTraces()
{
    std::vector<std::string> out;
    for (const Trace& t : Traces())
        if (t.reported) out.push_back(t.text);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void RemoveProductTraces()
{
    for (const Trace& t : Traces()) {
        if (!t.root) {
            DeleteTree(t.text);
        } else if (!t.value.empty()) {
            HKEY key;
            if (RegOpenKeyExA(t.root, t.path.c_str(), 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
                RegDeleteValueA(key, t.value.c_str());
                RegCloseKey(key);
            }
        } else {
            RegDeleteTreeA(t.root, t.path.c_str());
        }
    }
}

std::vector<std::string> HoldingFolders()
{
    std::vector<std::string> out;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA("C:\\QyxPending*", &found);
    if (find == INVALID_HANDLE_VALUE) return out;
    do out.push_back(std::string("C:\\") + found.cFileName);
    while (FindNextFileA(find, &found));
    FindClose(find);
    std::sort(out.begin(), out.end());
    return out;
}
