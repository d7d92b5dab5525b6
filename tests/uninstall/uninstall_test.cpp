// The whole uninstall, with the real uninstall.exe in an installation folder of the test's
// own, on the prefix's real registry and special folders: the confirmation, the removal of
// the integration, the list-driven deletion and the self-removal script.
#include <gtest/gtest.h>
#include <ole2.h>
#include <sddl.h>
#include <shlobj.h>
#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "base/text.h"
#include "driver/driver.h"
#include "setup_ui/options.h"
#include "support/drives.h"
#include "support/process.h"
#include "support/product_traces.h"
#include "support/restart_list.h"
#include "support/sandbox.h"
#include "support/script_traces.h"
#include "support/shellfolders.h"
#include "support/tempfolder.h"
#include "support/uidriver.h"
#include "uninstall/listfile.h"
#include "uninstall/script_folder.h"
#include "uninstall/script_text.h"
#include "uninstall/uninstall.h"

namespace {

const char kCaption[] = "Uninstall Bramix";
const char kShellExtClass[] = "{B41DB860-8EE4-11D2-9906-E49FADC173CA}";

std::string TempPath()
{
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    return temp;
}

std::string ScriptPath() { return TempPath() + SELF_REMOVAL_SCRIPT_NAME; }

// ---- The Unix side of the prefix: symbolic links and drive letters ----------------------

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A Unix symbolic link, which Wine shows as a folder with FILE_ATTRIBUTE_REPARSE_POINT.
// Removed from the Unix side: through Windows calls Wine would reach its target.
class UnixLink {
public:
    UnixLink(const std::string& link, const std::string& target) : link_(link), unixLink_(UnixPath(link))
    {
        std::string to = UnixPath(target);
        made_ = !unixLink_.empty() && !to.empty() &&
                RunUnix("Z:\\bin\\ln -s \"" + to + "\" \"" + unixLink_ + "\"", [&] { return Exists(link_); });
        if (!made_) ADD_FAILURE() << "cannot link " << unixLink_ << " to " << to;
    }
    ~UnixLink()
    {
        if (made_) RunUnix("Z:\\bin\\rm -f \"" + unixLink_ + "\"", [&] { return !Exists(link_); });
    }
    bool Made() const { return made_; }

private:
    std::string link_, unixLink_;
    bool made_ = false;
};

// ---- Files --------------------------------------------------------------------------

// A name in a folder, which may be a drive root that ends in a backslash already.
std::string In(const std::string& folder, const std::string& name)
{
    return folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

void WriteFileAt(const std::string& path, const std::string& content)
{
    MakeFolder(path.substr(0, path.rfind('\\')));
    WriteFile(path, content);
}

// ---- Registry -----------------------------------------------------------------------

struct KeyRef {
    HKEY root;
    const char* rootName;
    std::string path;
};

// Every key that set-up writes or uninstall deletes, and the keys above the shell
// extension's handlers.
std::vector<KeyRef> InvolvedKeys()
{
    std::vector<KeyRef> keys;
    auto cr = [&](const std::string& path) { keys.push_back({HKEY_CLASSES_ROOT, "HKCR", path}); };
    for (const ArchiveType& type : ArchiveTypes) {
        std::string group = type.Extensions;
        size_t start = 0;
        for (size_t i = 1; i <= group.size(); ++i)
            if (i == group.size() || group[i] == '.') {
                cr(group.substr(start, i - start));
                start = i;
            }
    }
    char volume[8];
    for (int n = 0; n < 100; ++n) {
        FormatText(volume, sizeof volume, ".q%02d", n);
        cr(volume);
    }
    for (const char* k : {"Bramix", "Bramix.ZIP", "Bramix.REV", ".rev"}) cr(k);
    cr(std::string("CLSID\\") + kShellExtClass);
    for (const char* c : {"exefile", "*", "Folder", "Drive", "Directory"}) cr(std::string(c) + "\\shellex");
    for (const char* k : {"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Bramix archiver",
                          "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Bramix.exe",
                          "Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved"})
        keys.push_back({HKEY_LOCAL_MACHINE, "HKLM", k});
    keys.push_back({HKEY_CURRENT_USER, "HKCU", "Software\\Bramix"});
    return keys;
}

std::set<std::string> RegistrySnapshot()
{
    std::set<std::string> lines;
    for (const KeyRef& key : InvolvedKeys()) {
        std::istringstream dump(DumpKey(key.root, key.path));
        for (std::string line; std::getline(dump, line);) lines.insert(std::string(key.rootName) + "\\" + line);
    }
    return lines;
}

// What the shell extension's removal leaves by design: the six handler keys under the
// shell's standard classes, without values, and the keys above them.
bool LeftByDesign(const std::string& line)
{
    static const std::set<std::string> keys = [] {
        std::set<std::string> k;
        const char* handlers[][2] = {{"*", "ContextMenuHandlers"},    {"Folder", "ContextMenuHandlers"},
                                     {"Folder", "DragDropHandlers"},  {"Drive", "DragDropHandlers"},
                                     {"Directory", "ContextMenuHandlers"}, {"Directory", "DragDropHandlers"}};
        for (auto& h : handlers) {
            std::string shellex = std::string("HKCR\\") + h[0] + "\\shellex";
            k.insert(shellex);
            k.insert(shellex + "\\" + h[1]);
            k.insert(shellex + "\\" + h[1] + "\\Bramix");
        }
        k.insert("HKCR\\exefile\\shellex");
        k.insert("HKCR\\exefile\\shellex\\PropertySheetHandlers");
        return k;
    }();
    return keys.count(line) != 0;
}

void ExpectRegistryRestored(const std::set<std::string>& before, const std::set<std::string>& after)
{
    for (const std::string& line : before)
        if (!after.count(line)) ADD_FAILURE() << "lost: " << line;
    for (const std::string& line : after)
        if (!before.count(line) && !LeftByDesign(line)) ADD_FAILURE() << "left: " << line;
}

// ---- Links --------------------------------------------------------------------------

std::vector<std::string> ProductLinks()
{
    std::vector<std::string> links;
    for (int csidl : {CSIDL_DESKTOPDIRECTORY, CSIDL_STARTMENU}) {
        std::string folder = SpecialFolder(csidl);
        if (!folder.empty()) links.push_back(folder + "\\Bramix.lnk");
    }
    for (int csidl : {CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS}) {
        std::string folder = SpecialFolder(csidl);
        if (!folder.empty()) links.push_back(folder + "\\Bramix");
    }
    return links;
}

std::vector<std::string> ExistingLinks()
{
    std::vector<std::string> out;
    for (const std::string& link : ProductLinks())
        if (PathExists(link)) out.push_back(link);
    return out;
}


// ---- The fixture --------------------------------------------------------------------

struct BoxSeen {
    bool shown = false;
    std::string caption, text;
    IconStyle icon = IconUnknown;
};

class UninstallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WatchMessageBoxes());
        ASSERT_TRUE(PathExists(BuiltProgram()));
        DeleteFileA(ScriptPath().c_str());
        // The "before" pictures hold nothing of the program's.
        std::vector<std::string> left = ProductTraces();
        RemoveProductTraces();
        ASSERT_EQ(std::vector<std::string>(), left) << "left by an earlier test or run";
    }

    void TearDown() override
    {
        ForgetRestartDeletions();
        // A warning box would keep a script waiting for ever.
        if (HWND box = WaitForDialog(kCaption, 0)) {
            ADD_FAILURE() << "a box is still open: " << MessageBoxText(box);
            PressButton(box, IDOK);
        }
        RemoveProductTraces();
        DeleteFileA(ScriptPath().c_str());
    }

    static std::string LongPath(const std::string& path)
    {
        char out[MAX_PATH * 4];
        DWORD n = GetLongPathNameA(path.c_str(), out, sizeof out);
        return n && n < sizeof out ? std::string(out, n) : path;
    }

    // An installation as the installer leaves it: the real uninstall.exe and a list file.
    void Install(const std::string& folder, const std::string& list)
    {
        MakeFolder(folder);
        ASSERT_TRUE(CopyFileA(BuiltProgram().c_str(), In(folder, "uninstall.exe").c_str(), FALSE));
        WriteFile(In(folder, "Uninstall.lst"), list);
    }

    // The set-up run: every choice applied from the installation folder.
    void Integrate(const std::string& folder)
    {
        std::string helper = folder + "\\install_helper.exe";
        ASSERT_TRUE(CopyFileA((ProgramFolder() + "\\install_helper.exe").c_str(), helper.c_str(), FALSE));
        ProcessResult r = RunProcess("\"" + helper + "\"", folder, 60000);
        DeleteFileA(helper.c_str());
        ASSERT_TRUE(r.finished);
        ASSERT_EQ(0u, r.exitCode);
        ASSERT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Bramix archiver"));
        ASSERT_FALSE(ExistingLinks().empty());
    }

    // A box of that process, once one shows; NULL when the process ends or the time is up.
    static HWND WaitForBox(HANDLE process, DWORD timeoutMs)
    {
        DWORD pid = GetProcessId(process);
        DWORD start = GetTickCount();
        for (;;) {
            if (HWND box = FindAnyDialogOf(pid)) return box;
            if (WaitForSingleObject(process, 20) != WAIT_TIMEOUT || GetTickCount() - start >= timeoutMs)
                return FindAnyDialogOf(pid);
        }
    }

    static BoxSeen Answer(HWND box, int button)
    {
        BoxSeen seen;
        if (!box) return seen;
        seen.shown = true;
        seen.caption = WindowText(box);
        seen.text = MessageBoxText(box);
        seen.icon = MessageBoxIcon(box);
        PressButton(box, button);
        WaitForWindowGone(box, 5000);
        return seen;
    }

    // Starts the uninstaller with no switch from another folder, answers its confirmation
    // and, when a second box follows, presses OK on it. The process must end with 0.
    void RunUninstaller(const std::string& folder, int answer, BoxSeen* confirmation, BoxSeen* second = nullptr)
    {
        HANDLE process = StartProcess("\"" + In(folder, "uninstall.exe") + "\"", temp_.Path());
        ASSERT_TRUE(process);
        *confirmation = Answer(WaitForBox(process, 20000), answer);
        // A second box, or the process's end: whichever comes first, with no allowance of
        // time that a late box could slip past.
        BoxSeen next = Answer(WaitForBox(process, 60000), IDOK);
        if (second) *second = next;
        else EXPECT_FALSE(next.shown) << next.caption << ": " << next.text;
        ProcessResult r = FinishProcess(process, 60000);
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(0u, r.exitCode);
    }

    // Runs the uninstaller quietly ("/uninstall /s"): it must show nothing and end with
    // the exit code given (2: nothing to uninstall).
    void RunQuietly(const std::string& folder, DWORD exitCode = 0)
    {
        HANDLE process = StartProcess("\"" + In(folder, "uninstall.exe") + "\" /uninstall /s", temp_.Path());
        ASSERT_TRUE(process);
        DWORD pid = GetProcessId(process);
        HWND shown = NULL;
        DWORD start = GetTickCount();
        while (WaitForSingleObject(process, 20) == WAIT_TIMEOUT && GetTickCount() - start < 30000)
            if (!shown) shown = FindAnyDialogOf(pid);
        EXPECT_EQ(NULL, shown) << WindowText(shown) << ": " << MessageBoxText(shown);
        if (shown) PressButton(shown, IDNO);
        ProcessResult r = FinishProcess(process, 30000);
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(exitCode, r.exitCode);
    }

    static void ExpectConfirmation(const BoxSeen& box)
    {
        EXPECT_TRUE(box.shown);
        EXPECT_EQ(kCaption, box.caption);
        EXPECT_EQ("Continue with uninstall Bramix", box.text);
        EXPECT_STREQ("question", IconStyleName(box.icon));
    }

    // Waits until the temporary folder holds exactly what is expected (the script and its
    // folder gone); false when that does not come about.
    static bool WaitUntilTempHolds(const std::string& tmp, const std::vector<std::string>& expected)
    {
        // Counted by names while the script may run (a file opened to be read could hold the
        // script just when it is deleted); read once it is over.
        DWORD start = GetTickCount();
        while (FolderNames(tmp).size() != expected.size()) {
            if (GetTickCount() - start >= 60000) return false;
            Sleep(50);
        }
        return Files(tmp) == expected;
    }

    // Waits until the script has ended: the user's temporary folder holds nothing of the
    // uninstaller's, and the machine's holds no script folder that was not there before
    // the test (the NT family's script lies in a folder of its own there).
    bool ScriptEndedIn(const std::string& tmp) const
    {
        DWORD start = GetTickCount();
        for (;;) {
            // Names only, for the same reason as MachineScriptFolders.
            std::vector<std::string> left = FolderNames(tmp);
            std::vector<std::string> folders = NewMachineScriptFolders();
            if (left.empty() && folders.empty()) return true;
            if (GetTickCount() - start >= 30000) {
                for (const std::string& f : folders) printf("left in the machine's temporary folder: %s\n", f.c_str());
                return false;
            }
            Sleep(50);
        }
    }
    // The script folders ("Qyx" and eight hex digits) in the machine's temporary folder
    // that were not there when the test began.
    std::vector<std::string> NewMachineScriptFolders() const
    {
        std::vector<std::string> out;
        for (const std::string& name : MachineScriptFolders())
            if (!machineScriptsBefore_.count(name)) out.push_back(name);
        return out;
    }
    // By their names alone: a look into a script's folder (a file opened to be read) could
    // hold the script just when the interpreter deletes it, and so keep its folder.
    static std::set<std::string> MachineScriptFolders()
    {
        std::set<std::string> out;
        for (const std::string& name : FolderNames(MachineTemp())) {
            char event[64];
            DWORD attributes = GetFileAttributesA((MachineTemp() + "\\" + name).c_str());
            if (name.size() == 11 && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
                ScriptStartedEventName(name.c_str(), event, sizeof event))
                out.insert(name);
        }
        return out;
    }
    static std::string MachineTemp()
    {
        char windows[MAX_PATH];
        GetWindowsDirectoryA(windows, sizeof windows);
        return std::string(windows) + "\\Temp";
    }
    bool ScriptEnded() const { return ScriptEndedIn(tmp_); }

    static std::string MadeFolder(const std::string& path)
    {
        MakeFolder(path);
        return path;
    }

    ScopedWindowsVersion family_{"uninstall.exe", nullptr};
    ScopedWindowsVersion helperFamily_{"install_helper.exe", nullptr};
    const std::set<std::string> machineScriptsBefore_ = MachineScriptFolders();
    TempFolder temp_;
    // A temporary folder of each test's own: whatever a run leaves there shows.
    const std::string tmp_ = MadeFolder(temp_ / "tmp");
    ScopedEnvironment tmpVariable_{"TMP", tmp_};
    ScopedEnvironment tempVariable_{"TEMP", tmp_};
};

// The products files and a list with CRLF and LF line ends, trailing blanks, empty lines,
// a last line without its line end and folders listed before their files.
const char kProductList[] =
    "docs\r\n"
    "docs\\deep\r\n"
    "Bramix.exe\r\n"
    "docs\\manual.txt \t \r\n"
    "\r\n"
    "   \r\n"
    "docs\\deep\\notes.txt\n"
    "readme.txt\r\n"
    "qyxext.dll\r\n"
    "bramix.hlp\r\n"
    "\n"
    "qyxnew.dat\r\n"
    "zipnew.dat\r\n"
    "not-installed.txt\r\n"
    "uninstall.exe\r\n"
    "Qyx.txt";

void AddProductFiles(const std::string& folder)
{
    for (const char* name : {"Bramix.exe", "qyxext.dll", "bramix.hlp", "Qyx.txt", "readme.txt", "docs\\manual.txt",
                             "docs\\deep\\notes.txt", "bramix.gid", "bramix.fts"})
        WriteFileAt(folder + "\\" + name, name);
    SetFileAttributesA((folder + "\\readme.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesA((folder + "\\docs\\manual.txt").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
}

TEST_F(UninstallTest, RemovesEverythingAndThenItself)
{
    std::string folder = temp_ / "Program Files\\Bramix";
    Install(folder, kProductList);
    AddProductFiles(folder);
    std::set<std::string> before = RegistrySnapshot();
    Integrate(folder);
    ASSERT_NE(before, RegistrySnapshot());

    BoxSeen confirmation;
    RunUninstaller(folder, IDYES, &confirmation);
    ExpectConfirmation(confirmation);

    // The process has ended: the registry and the links are done with.
    ExpectRegistryRestored(before, RegistrySnapshot());
    EXPECT_EQ(std::vector<std::string>{}, ExistingLinks());
    // Within a few seconds the script has removed the program, its folder and itself.
    EXPECT_TRUE(WaitUntilGone({folder}) && ScriptEnded()) << ::testing::PrintToString(Files(folder));
    EXPECT_TRUE(PathExists(temp_ / "Program Files"));
}

TEST_F(UninstallTest, QuietUninstallAsksNothing)
{
    std::string folder = temp_ / "Bramix";
    Install(folder, kProductList);
    AddProductFiles(folder);
    std::set<std::string> before = RegistrySnapshot();
    Integrate(folder);

    RunQuietly(folder);
    ExpectRegistryRestored(before, RegistrySnapshot());
    EXPECT_EQ(std::vector<std::string>{}, ExistingLinks());
    EXPECT_TRUE(WaitUntilGone({folder}) && ScriptEnded()) << ::testing::PrintToString(Files(folder));
}

TEST_F(UninstallTest, QuietUninstallWithoutListShowsNothingAndChangesNothing)
{
    std::string folder = temp_ / "Bramix";
    Install(folder, "");
    DeleteFileA((folder + "\\Uninstall.lst").c_str());
    AddProductFiles(folder);
    Integrate(folder);
    std::set<std::string> registry = RegistrySnapshot();
    std::vector<std::string> files = Files(folder);

    RunQuietly(folder, 2);
    EXPECT_EQ(registry, RegistrySnapshot());
    EXPECT_EQ(files, Files(folder));
    EXPECT_EQ(std::vector<std::string>(), ScriptTraces());
}

TEST_F(UninstallTest, NoChangesNothing)
{
    std::string folder = temp_ / "Bramix";
    Install(folder, kProductList);
    AddProductFiles(folder);
    Integrate(folder);
    std::set<std::string> registry = RegistrySnapshot();
    std::vector<std::string> files = Files(folder);
    std::vector<std::string> links = ExistingLinks();

    BoxSeen confirmation;
    RunUninstaller(folder, IDNO, &confirmation);
    ExpectConfirmation(confirmation);

    EXPECT_EQ(registry, RegistrySnapshot());
    EXPECT_EQ(files, Files(folder));
    EXPECT_EQ(links, ExistingLinks());
    EXPECT_EQ(std::vector<std::string>(), ScriptTraces());
}

TEST_F(UninstallTest, MissingListIsReportedAndChangesNothing)
{
    std::string folder = temp_ / "Bramix";
    Install(folder, "");
    DeleteFileA((folder + "\\Uninstall.lst").c_str());
    AddProductFiles(folder);
    Integrate(folder);
    std::set<std::string> registry = RegistrySnapshot();
    std::vector<std::string> files = Files(folder);
    std::vector<std::string> links = ExistingLinks();

    BoxSeen confirmation, error;
    RunUninstaller(folder, IDYES, &confirmation, &error);
    ExpectConfirmation(confirmation);
    EXPECT_TRUE(error.shown);
    EXPECT_EQ(kCaption, error.caption);
    EXPECT_EQ("Cannot open list file Uninstall.lst", error.text);
    EXPECT_STREQ("error", IconStyleName(error.icon));

    EXPECT_EQ(registry, RegistrySnapshot());
    EXPECT_EQ(files, Files(folder));
    EXPECT_EQ(links, ExistingLinks());
    EXPECT_EQ(std::vector<std::string>(), ScriptTraces());
}

TEST_F(UninstallTest, TranslatedMessagesAreDataAndStayWithinTheirBuffer)
{
    std::string folder = temp_ / "Bramix";
    Install(folder, "");
    DeleteFileA((folder + "\\Uninstall.lst").c_str());
    std::string module = ProgramFolder() + "\\uninstall_hostile_module\\qyxlng.dll";
    ASSERT_TRUE(CopyFileA(module.c_str(), (folder + "\\qyxlng.dll").c_str(), FALSE)) << module;

    BoxSeen confirmation, error;
    RunUninstaller(folder, IDYES, &confirmation, &error);
    EXPECT_EQ("%s%s%n Bramix", confirmation.caption);
    EXPECT_EQ("%n%s%d Continue?", confirmation.text);
    EXPECT_EQ("%s%s%n Bramix", error.caption);
    // The name goes in for the first "%s" only; the message is cut to its 200 bytes.
    std::string digits;
    for (int i = 0; i < 20; ++i) digits += "0123456789";
    std::string expected = "%d%x [Uninstall.lst] %s %n " + digits;
    EXPECT_EQ(expected.substr(0, 199), error.text);
    EXPECT_TRUE(PathExists(folder + "\\uninstall.exe"));
}

TEST_F(UninstallTest, NothingOutsideTheProgramFolderIsDeleted)
{
    std::string folder = temp_ / "Bramix";
    // Victims: beside the folder, in the drive's root, and behind a link in the folder.
    WriteFile(temp_ / "outside.txt", "outside");
    WriteFile(temp_ / "victim.txt", "victim");
    struct RootVictim {
        bool made = !PathExists("C:\\victim.txt");
        std::string content = made ? "root victim" : ReadFile("C:\\victim.txt");
        RootVictim()
        {
            if (made) WriteFile("C:\\victim.txt", content);
        }
        ~RootVictim()
        {
            if (made) DeleteFileA("C:\\victim.txt");
        }
    } rootVictim;
    MakeFolder(temp_ / "sentinel");
    WriteFile(temp_ / "sentinel\\inner.txt", "inner");
    MakeFolder(temp_ / "sentinel\\empty");
    // Removed through a link, or its attributes cleared through it, this would show.
    // (Wine shows a folder without write permission as read-only, and clearing the
    // attribute gives the permission back.)
    const std::string bare = temp_ / "bare sentinel";
    MakeFolder(bare);
    ASSERT_TRUE(RunUnix("Z:\\bin\\chmod 555 \"" + UnixPath(bare) + "\"",
                        [&] { return GetFileAttributesA(bare.c_str()) & FILE_ATTRIBUTE_READONLY; }));

    std::string list =
        "..\\outside.txt\r\n"
        "C:\\victim.txt\r\n"
        "\\victim.txt\r\n"
        "/victim.txt\r\n"
        "\\\\?\\C:\\victim.txt\r\n"
        "sub\\..\\..\\victim.txt\r\n"
        "sub/../../victim.txt\r\n"
        "docs\\..\\keep.txt\r\n"  // a ".." is never followed, even where it stays inside
        "link\\inner.txt\r\n"
        "link\\empty\r\n"
        "link\r\n"
        "bare link\r\n" +
        // An over-long line: cut into pieces, its tail would name "keep.txt".
        std::string(kListLineCapacity - 1, 'A') + "keep.txt\r\n" +
        "Bramix.exe\r\n"
        "sub\\data.txt\r\n"
        "sub\r\n"
        "docs\\manual.txt\r\n"
        "docs\r\n"
        "busy.txt\r\n"
        "uninstall.exe";
    Install(folder, list);
    for (const char* name : {"Bramix.exe", "sub\\data.txt", "docs\\manual.txt", "keep.txt"})
        WriteFileAt(folder + "\\" + name, name);
    // The user's own file keeps its folder.
    WriteFile(folder + "\\docs\\mine.txt", "mine");
    UnixLink link(folder + "\\link", temp_ / "sentinel");
    UnixLink bareLink(folder + "\\bare link", bare);
    ASSERT_TRUE(link.Made() && bareLink.Made());
    ASSERT_EQ(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT,
              GetFileAttributesA((folder + "\\link").c_str()) & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));

    // A file in use cannot go: the passes still end.
    WriteFile(folder + "\\busy.txt", "busy");
    HANDLE busy = CreateFileA((folder + "\\busy.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, busy);

    BoxSeen confirmation, report;
    RunUninstaller(folder, IDYES, &confirmation, &report);
    ExpectConfirmation(confirmation);
    // The listed links stay, and the user is told. On the NT family the busy file can be
    // neither deleted nor moved aside for the restart: the uninstaller, its list and its
    // entry stay for a second run once it is free. The 9x family leaves it for the restart,
    // and nothing keeps the program there: no later run would delete a link either.
    const bool secondRun = IsNtFamily();
    EXPECT_TRUE(report.shown);
    EXPECT_EQ(kCaption, report.caption);
    EXPECT_EQ(0u, report.text.find("Bramix could not be removed completely. Left:")) << report.text;
    EXPECT_NE(std::string::npos, report.text.find("\n- files or folders of Bramix")) << report.text;
    EXPECT_EQ(secondRun, report.text.find("Run the uninstall again") != std::string::npos) << report.text;
    EXPECT_STREQ("warning", IconStyleName(report.icon));
    if (secondRun) {
        EXPECT_TRUE(PathExists(folder + "\\uninstall.exe"));
        EXPECT_TRUE(ScriptEnded()) << "a script was started";
    } else {
        EXPECT_TRUE(WaitUntilGone({folder + "\\uninstall.exe"}) && ScriptEnded());
    }
    CloseHandle(busy);

    EXPECT_EQ("outside", ReadFile(temp_ / "outside.txt"));
    EXPECT_EQ("victim", ReadFile(temp_ / "victim.txt"));
    EXPECT_EQ(rootVictim.content, ReadFile("C:\\victim.txt"));
    EXPECT_EQ((std::vector<std::string>{"empty\\", "inner.txt = inner"}), Files(temp_ / "sentinel"));
    EXPECT_EQ((DWORD)(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY),
              GetFileAttributesA(bare.c_str()));
    // The rest of the list went. A listed link is never the program's to delete: it stays.
    std::vector<std::string> expected = {"bare link\\", "busy.txt = busy", "docs\\", "docs\\mine.txt = mine",
                                         "keep.txt = keep.txt", "link\\"};
    if (secondRun) expected.insert(expected.begin(), "Uninstall.lst = " + list);
    std::vector<std::string> files = Files(folder);
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const std::string& f) { return f.compare(0, 16, "uninstall.exe = ") == 0; }),
                files.end());
    EXPECT_EQ(expected, files);
}

// The passes skip what lies below a folder found missing, and nothing else: not an entry
// whose name merely begins with the folder's name, nor one below a folder that is there.
TEST_F(UninstallTest, EntriesOfMissingFoldersAndTheirNeighbours)
{
    std::string folder = temp_ / "Bramix";
    Install(folder,
            "Gone\\a.txt\r\n"
            "Gone2\\b.txt\r\n"
            "Gone\\deep\\c.txt\r\n"
            "Gonex.txt\r\n"
            "Gone\\d.txt\r\n"
            "Gone2\r\n"
            "Gone\\e.txt\r\n"
            "uninstall.exe");
    WriteFileAt(folder + "\\Gone2\\b.txt", "b");
    WriteFile(folder + "\\Gone2\\mine.txt", "mine");  // not listed: it keeps its folder
    WriteFile(folder + "\\Gonex.txt", "x");

    RunQuietly(folder);
    EXPECT_TRUE(WaitUntilGone({folder + "\\uninstall.exe"}) && ScriptEnded());
    EXPECT_EQ((std::vector<std::string>{"Gone2\\", "Gone2\\mine.txt = mine"}), Files(folder));
}

TEST_F(UninstallTest, ProgramStillInUseIsReportedByTheScript)
{
    std::string folder = temp_ / "Bramix";
    Install(folder, "Bramix.exe\r\n");
    WriteFile(folder + "\\Bramix.exe", "program");
    HANDLE process = StartProcess("\"" + folder + "\\uninstall.exe\"", temp_.Path());
    ASSERT_TRUE(process);
    HWND box = WaitForBox(process, 20000);
    // Held without delete sharing, the file outlives the script's five attempts.
    HANDLE held = CreateFileA((folder + "\\uninstall.exe").c_str(), GENERIC_READ, FILE_SHARE_READ, NULL,
                              OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    ExpectConfirmation(Answer(box, IDYES));
    ProcessResult r = FinishProcess(process, 60000);
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(0u, r.exitCode);

    HWND warning = WaitForDialog(kCaption, 30000);
    BoxSeen seen = Answer(warning, IDOK);
    CloseHandle(held);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ("Uninstall completed\nYou should delete " + folder + "\\uninstall.exe manually", seen.text);
    EXPECT_TRUE(ScriptEnded());
    EXPECT_FALSE(PathExists(folder + "\\Bramix.exe"));
    EXPECT_TRUE(PathExists(folder + "\\uninstall.exe"));
}

TEST_F(UninstallTest, WithoutAnInterpreterTheProgramStays)
{
    std::string folder = temp_ / "Bramix";
    Install(folder, "Bramix.exe\r\n");
    WriteFile(folder + "\\Bramix.exe", "program");
    ScopedEnvironment comspec("COMSPEC", "");
    SetEnvironmentVariableA("COMSPEC", NULL);

    BoxSeen confirmation, report;
    RunUninstaller(folder, IDYES, &confirmation, &report);
    ExpectConfirmation(confirmation);
    // The NT family runs the system's own interpreter whatever the environment says.
    if (IsNtFamily()) {
        EXPECT_FALSE(report.shown) << report.caption << ": " << report.text;
        EXPECT_TRUE(WaitUntilGone({folder}) && ScriptEnded());
        return;
    }
    // The 9x family's user gave none: the uninstaller stays, and says so.
    EXPECT_TRUE(report.shown);
    EXPECT_EQ("Bramix could not be removed completely. Left:\n\n- the uninstaller itself\n\n"
              "Run the uninstall again to finish it.",
              report.text);
    EXPECT_FALSE(PathExists(folder + "\\Bramix.exe"));
    EXPECT_TRUE(PathExists(folder + "\\uninstall.exe"));
    // A script that nothing can run is not left behind.
    EXPECT_TRUE(ScriptEnded()) << ::testing::PrintToString(Files(tmp_));
}

TEST_F(UninstallTest, ProgramInTheRootOfADrive)
{
    MakeFolder(temp_ / "drive");
    MappedDrive drive(temp_ / "drive");
    ASSERT_FALSE(drive.Root().empty()) << "no drive letter could be mapped";
    const std::string root = drive.Root();
    ASSERT_TRUE(PathExists(root));
    Install(root, "Bramix.exe\r\ndocs\r\ndocs\\manual.txt\r\n..\\drive\\mine.txt\r\nuninstall.exe\r\n");
    WriteFile(root + "Bramix.exe", "program");
    WriteFileAt(root + "docs\\manual.txt", "manual");
    WriteFile(root + "mine.txt", "mine");

    BoxSeen confirmation;
    RunUninstaller(root, IDYES, &confirmation);
    ExpectConfirmation(confirmation);
    // The script's "rd" names the root, which stays.
    EXPECT_TRUE(WaitUntilGone({root + "uninstall.exe"}) && ScriptEnded());
    EXPECT_EQ((std::vector<std::string>{"mine.txt = mine"}), Files(temp_ / "drive"));
}

// Program folders whose names the command interpreter would read otherwise if the script
// held them as they stand. Each decoy is what a wrong reading would name instead.
struct OddFolder {
    const char* name;
    const char* decoy;  // null: none
    bool ansi1252;      // the name needs the Western code page
};

const OddFolder kOddFolders[] = {
    {"a%TEMP%b", nullptr, false},
    {"c%BRAMIX_UNSET%d", "cd", false},
    {"x!y!", "x", false},
    {"a&b^c(d)", nullptr, false},
    {"Pezu\xF1" "ero", "Pezu\xB1" "ero", true},  // 0xF1 read in code page 437 is U+00B1
    {"Euro\x80", nullptr, true},                 // code page 437 has no euro sign
};

TEST_F(UninstallTest, OddFolderNamesRemoveExactlyTheirOwnFiles)
{
    // The stand-in interpreter turns delayed expansion on, as a user's setting can.
    std::string log = temp_ / "interpreter.log";
    ScopedEnvironment comspec("COMSPEC", ProgramFolder() + "\\shim\\cmd.exe");
    ScopedEnvironment shimLog("BRAMIX_SHIM_LOG", log);
    ScopedEnvironment unset("BRAMIX_UNSET", "");
    SetEnvironmentVariableA("BRAMIX_UNSET", NULL);
    for (const OddFolder& odd : kOddFolders) {
        SCOPED_TRACE(odd.name);
        if (odd.ansi1252 && GetACP() != 1252) continue;
        std::string folder = temp_ / odd.name;
        Install(folder, "data.txt\r\nuninstall.exe\r\n");
        WriteFile(folder + "\\data.txt", "data");
        if (odd.decoy) {
            MakeFolder(temp_ / odd.decoy);
            WriteFile(temp_ / odd.decoy + "\\uninstall.exe", "decoy");
        }
        DeleteFileA(log.c_str());

        BoxSeen confirmation;
        RunUninstaller(folder, IDYES, &confirmation);
        EXPECT_TRUE(WaitUntilGone({folder}) && ScriptEnded())
            << ::testing::PrintToString(Files(folder)) << "\nscript: " << ReadFile(ScriptPath())
            << "\ninterpreter: " << ReadFile(log);
        if (odd.decoy) {
            EXPECT_EQ("decoy", ReadFile(temp_ / odd.decoy + "\\uninstall.exe"));
        }
        // The 9x family runs the user's interpreter, the NT family the system's own; either
        // starts in the script's folder and names the script without its path.
        std::string line = ReadFile(log);
        if (IsNtFamily()) {
            EXPECT_EQ("<missing>", line);
        } else {
            EXPECT_NE(std::string::npos, line.find("cmd.exe /d /v:off /c call \"" SELF_REMOVAL_SCRIPT_NAME "\" & del \"" SELF_REMOVAL_SCRIPT_NAME "\""))
                << line;
        }
    }
}

} // namespace

namespace {

TEST_F(UninstallTest, WhatIsInUseGoesAtTheNextRestart)
{
    std::string folder = temp_ / "Bramix";
    // The running program is listed too, as installers do: the script removes it, and a
    // deletion at the restart would hit a program installed there anew.
    Install(folder, "sub\r\nsub\\held.txt\r\nfree.txt\r\nuninstall.exe\r\n");
    WriteFileAt(folder + "\\sub\\held.txt", "held");
    WriteFileAt(folder + "\\free.txt", "free");
    std::string held = folder + "\\sub\\held.txt";
    HANDLE open = CreateFileA(held.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, open);

    // On the NT family a file held without delete sharing can be neither deleted nor moved
    // aside for the restart: work left undone, which the caller hears of, and the
    // uninstaller stays for a second run once the file is free.
    RunQuietly(folder, IsNtFamily() ? kExitWorkLeftUndone : 0);
    EXPECT_FALSE(PathExists(folder + "\\free.txt"));
    EXPECT_TRUE(PathExists(held));
    if (IsNtFamily())
        EXPECT_TRUE(PathExists(folder + "\\uninstall.exe") && ScriptEnded());
    else
        EXPECT_TRUE(WaitUntilGone({folder + "\\uninstall.exe"}) && ScriptEnded());

    std::vector<std::string> pending;
    for (const std::string& p : RestartDeletions()) pending.push_back(LongPath(p));
    // The 9x family's list removes files only. The NT family leaves nothing pending by a
    // path in a folder a user can change: a file held without delete sharing cannot be
    // moved aside into the holding folder, and stays (restart_test.cpp).
    std::vector<std::string> expected = {held};
    if (IsNtFamily()) expected = {};
    EXPECT_EQ(expected, pending);

    // The restart: the file is free again, and the list is carried out in its order.
    CloseHandle(open);
    for (const std::string& p : RestartDeletions()) DeleteFileA(p.c_str());
    EXPECT_EQ(IsNtFamily(), PathExists(held));
}

} // namespace

namespace {

// Whether a key (or one of its values) is there, by the path it has in the registry's own
// layout: the 32-bit view lies under "Wow6432Node", whatever the asking process is.
bool Present(const std::string& path, const char* value)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
        return false;
    bool present = !value || RegQueryValueExA(key, value, NULL, NULL, NULL, NULL) == ERROR_SUCCESS;
    RegCloseKey(key);
    return present;
}

// On 64-bit Windows each build writes its own registry view: the x86_64 build the 64-bit
// one, the i686 build the 32-bit one (Wow6432Node), as the matching shell extension needs.
// Only the program's own entries are asked about: a key that the system or other programs
// keep (the "Approved" key itself), or that both views share (file types and App Paths
// since Windows 7), may exist in the other view for reasons of its own.
TEST_F(UninstallTest, EntriesLandInTheViewOfTheBuild)
{
    // Registry views exist only on the 64-bit NT family.
    if (!IsNtFamily()) GTEST_SKIP() << "no registry views on the 9x family";
    std::string folder = temp_ / "Bramix";
    Install(folder, "");
    // The shell extension's class is registered only for a module that is there.
    WriteFile(In(folder, "qyxext.dll"), "MZ");
    Integrate(folder);
    const bool build64 = sizeof(void*) == 8;
    const struct {
        std::string view64;  // the entry's path in the 64-bit view
        std::string view32;  // and in the 32-bit one
        const char* value;   // null: the key itself
        bool perView;        // kept apart for each view by Windows
    } entries[] = {
        {"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Bramix archiver",
         "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Bramix archiver", nullptr, true},
        {std::string("Software\\Classes\\CLSID\\") + kShellExtClass,
         std::string("Software\\Classes\\Wow6432Node\\CLSID\\") + kShellExtClass, nullptr, true},
        {"Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved",
         "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved", kShellExtClass,
         true},
        {"Software\\Classes\\Bramix\\shell\\open\\command", "Software\\Classes\\Bramix\\shell\\open\\command",
         nullptr, false},
        // The records of what set-up changed, in the machine key.
        {"Software\\Bramix\\Backup\\.qyx", "Software\\Wow6432Node\\Bramix\\Backup\\.qyx", "Complete", true},
    };
    for (const auto& e : entries) {
        const std::string& own = build64 ? e.view64 : e.view32;
        const std::string& other = build64 ? e.view32 : e.view64;
        const std::string value = e.value ? std::string(" value ") + e.value : std::string();
        EXPECT_TRUE(Present(own, e.value)) << own << value;
        if (e.perView) {
            EXPECT_FALSE(Present(other, e.value)) << other << value << ": in the other view";
        }
    }
}

} // namespace

namespace {

// ---- The self-removal script cannot be turned against the machine -------------------

TEST_F(UninstallTest, WhatStandsAtTheScriptsNameStaysAsItIs)
{
    std::string victim = temp_ / "victim.txt";
    WriteFile(victim, "victim");
    for (bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link to a file outside" : "a plain file");
        std::string tmp = MadeFolder(temp_ / (link ? "tmp-link" : "tmp-file"));
        std::string planted = tmp + "\\" SELF_REMOVAL_SCRIPT_NAME;
        std::unique_ptr<UnixLink> unixLink;
        if (link) {
            unixLink.reset(new UnixLink(planted, victim));
            ASSERT_TRUE(unixLink->Made());
        } else {
            WriteFile(planted, "planted");
        }
        std::string folder = temp_ / (link ? "BramixL" : "BramixF");
        Install(folder, "data.txt\r\nuninstall.exe\r\n");
        WriteFile(folder + "\\data.txt", "data");
        {
            ScopedEnvironment a("TMP", tmp), b("TEMP", tmp);
            RunQuietly(folder);
        }
        EXPECT_TRUE(WaitUntilGone({folder})) << ::testing::PrintToString(Files(folder));
        // The script and its folder are gone; what stood there is as it was.
        std::string stood = std::string(SELF_REMOVAL_SCRIPT_NAME) + " = " + (link ? "victim" : "planted");
        EXPECT_TRUE(WaitUntilTempHolds(tmp, {stood})) << ::testing::PrintToString(Files(tmp));
        EXPECT_EQ("victim", ReadFile(victim));
    }
}

// The SIDs of an access list's entries that allow anything, in their order.
std::vector<std::string> AllowedSids(const std::string& path, bool* isProtected, std::vector<DWORD>* masks)
{
    std::vector<std::string> out;
    DWORD descriptor[1024];
    DWORD needed = 0;
    if (!GetFileSecurityA(path.c_str(), DACL_SECURITY_INFORMATION, descriptor, sizeof descriptor, &needed)) {
        ADD_FAILURE() << "no access list for " << path << ": " << GetLastError();
        return out;
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    *isProtected = (control & SE_DACL_PROTECTED) != 0;
    BOOL present = FALSE, defaulted = FALSE;
    PACL acl = NULL;
    if (!GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted) || !present || !acl) {
        ADD_FAILURE() << "no access list for " << path;
        return out;
    }
    for (DWORD i = 0; i < acl->AceCount; ++i) {
        void* ace;
        if (!GetAce(acl, i, &ace)) continue;
        ACE_HEADER* header = static_cast<ACE_HEADER*>(ace);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) {
            out.push_back("type " + std::to_string(header->AceType));
            continue;
        }
        ACCESS_ALLOWED_ACE* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        masks->push_back(allowed->Mask);
        char* text = NULL;
        typedef BOOL(WINAPI * SidToText)(PSID, LPSTR*);
        SidToText toText = (SidToText)(void*)GetProcAddress(GetModuleHandleA("advapi32.dll"), "ConvertSidToStringSidA");
        if (toText && toText(&allowed->SidStart, &text)) {
            out.push_back(text);
            LocalFree(text);
        }
    }
    return out;
}

std::string TokenSid(TOKEN_INFORMATION_CLASS which)
{
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return "";
    union {
        TOKEN_OWNER owner;
        TOKEN_USER user;
        BYTE bytes[256];
    } info;
    DWORD needed = 0;
    std::string out;
    char* text = NULL;
    typedef BOOL(WINAPI * SidToText)(PSID, LPSTR*);
    SidToText toText = (SidToText)(void*)GetProcAddress(GetModuleHandleA("advapi32.dll"), "ConvertSidToStringSidA");
    if (GetTokenInformation(token, which, &info, sizeof info, &needed) && toText &&
        toText(which == TokenOwner ? info.owner.Owner : info.user.User.Sid, &text)) {
        out = text;
        LocalFree(text);
    }
    CloseHandle(token);
    return out;
}

std::string OwnerSid(const std::string& path)
{
    DWORD descriptor[1024];
    DWORD needed = 0;
    PSID owner = NULL;
    BOOL defaulted = FALSE;
    char* text = NULL;
    std::string out;
    if (GetFileSecurityA(path.c_str(), OWNER_SECURITY_INFORMATION, descriptor, sizeof descriptor, &needed) &&
        GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) && owner && ConvertSidToStringSidA(owner, &text)) {
        out = text;
        LocalFree(text);
    }
    return out;
}

TEST_F(UninstallTest, ScriptsOwnFolderLetsOnlySystemAndAdministratorsChangeIt)
{
    if (!IsNtFamily()) GTEST_SKIP() << "no access lists on the 9x family";
    std::string folder = temp_ / "Bramix";
    Install(folder, "uninstall.exe\r\n");
    // Held here, the mutex that the script's pause waits for keeps the script waiting.
    HANDLE running = CreateMutexA(NULL, TRUE, kUninstallRunningName);
    ASSERT_TRUE(running);
    ASSERT_NE(ERROR_ALREADY_EXISTS, GetLastError());
    RunQuietly(folder);
    std::vector<std::string> made = NewMachineScriptFolders();
    EXPECT_EQ(std::vector<std::string>{}, Files(tmp_)) << "the user's temporary folder holds nothing";
    ASSERT_EQ(1u, made.size());
    std::string own = MachineTemp() + "\\" + made[0];
    EXPECT_EQ(std::vector<std::string>{SELF_REMOVAL_SCRIPT_NAME " = " + ReadFile(own + "\\" SELF_REMOVAL_SCRIPT_NAME)},
              Files(own));
    // Owned by the Administrators group; SYSTEM and Administrators, and nobody else: not
    // the user, whose processes without elevation hold the user's SID.
    const std::string user = TokenSid(TokenUser);
    ASSERT_NE("S-1-5-32-544", user);
    const bool wine = GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != NULL;
    for (const std::string& path : {own, own + "\\" SELF_REMOVAL_SCRIPT_NAME}) {
        SCOPED_TRACE(path);
        bool isProtected = false;
        std::vector<DWORD> masks;
        std::vector<std::string> sids = AllowedSids(path, &isProtected, &masks);
        EXPECT_EQ((std::vector<DWORD>{FILE_ALL_ACCESS, FILE_ALL_ACCESS}), masks);
        if (wine) {
            // Wine keeps no security descriptor on this file system: it shows one made
            // from the file's Unix owner and mode, whatever the program gave. (The
            // descriptor given is checked in script_folder_test.) Should Wine keep it one
            // day, this fails, and the check below is the one to make.
            EXPECT_EQ(user, OwnerSid(path));
            EXPECT_EQ((std::vector<std::string>{"S-1-5-18", user}), sids);
        } else {
            EXPECT_EQ("S-1-5-32-544", OwnerSid(path));
            EXPECT_EQ((std::vector<std::string>{"S-1-5-18", "S-1-5-32-544"}), sids);
            EXPECT_TRUE(isProtected);
        }
    }
    ReleaseMutex(running);
    CloseHandle(running);
    EXPECT_TRUE(WaitUntilGone({folder}));
    EXPECT_TRUE(ScriptEnded()) << ::testing::PrintToString(Files(tmp_));
}

TEST_F(UninstallTest, UsersInterpreterSettingStartsNoOtherProgram)
{
    // "C:\t5\my tools\cmd.exe" unquoted would start "C:\t5\my.exe".
    std::string tools = MadeFolder(temp_ / "t5\\my tools");
    std::string shim = ProgramFolder() + "\\shim\\cmd.exe";
    ASSERT_TRUE(CopyFileA(shim.c_str(), (tools + "\\cmd.exe").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(shim.c_str(), (temp_ / "t5\\my.exe").c_str(), FALSE));
    std::string log = temp_ / "interpreter.log";
    ScopedEnvironment comspec("COMSPEC", tools + "\\cmd.exe"), shimLog("BRAMIX_SHIM_LOG", log);
    std::string folder = temp_ / "Bramix";
    Install(folder, "data.txt\r\nuninstall.exe\r\n");
    WriteFile(folder + "\\data.txt", "data");

    RunQuietly(folder);
    EXPECT_TRUE(WaitUntilGone({folder})) << ::testing::PrintToString(Files(folder));
    EXPECT_TRUE(ScriptEnded()) << ::testing::PrintToString(Files(tmp_));
    // The NT family does not consult COMSPEC; the 9x family quotes it.
    if (IsNtFamily()) {
        EXPECT_EQ("<missing>", ReadFile(log));
    } else {
        EXPECT_EQ("\"" + tools + "\\cmd.exe\" /d /v:off /c call \"" SELF_REMOVAL_SCRIPT_NAME "\" & del \"" SELF_REMOVAL_SCRIPT_NAME "\"\n",
                  ReadFile(log));
    }
}

TEST_F(UninstallTest, AnyTemporaryFolderPathServes)
{
    const struct {
        const char* name;
        bool ansi1252;
    } temps[] = {
        {"t6 with blanks", false}, {"a&b (x)", false}, {"c^d", false},
        {"e!f!", false},           {"g%OS%h", false},  {"Pezu\xF1" "ero", true},
    };
    int n = 0;
    for (const auto& t : temps) {
        SCOPED_TRACE(t.name);
        if (t.ansi1252 && GetACP() != 1252) continue;
        std::string tmp = MadeFolder(temp_ / t.name);
        std::string folder = temp_ / ("Bramix" + std::to_string(++n));
        Install(folder, "data.txt\r\nuninstall.exe\r\n");
        WriteFile(folder + "\\data.txt", "data");
        {
            ScopedEnvironment a("TMP", tmp), b("TEMP", tmp);
            RunQuietly(folder);
        }
        EXPECT_TRUE(WaitUntilGone({folder})) << ::testing::PrintToString(Files(folder));
        EXPECT_TRUE(ScriptEndedIn(tmp)) << ::testing::PrintToString(Files(tmp));
    }
}

// ---- Deletions left for the next restart -----------------------------------------------

TEST_F(UninstallTest, OtherProgramsRestartOperationsStay)
{
    // Far more than one profile section of the 9x family holds, around other sections.
    std::string before = "[boot]\r\nshell=Explorer.exe\r\n[rename]\r\n";
    char line[64];
    for (int i = 0; i < 1500; ++i) {
        FormatText(line, sizeof line, "NUL=C:\\WINDOWS\\TEMP\\OTHER%04d.TMP\r\n", i);
        before += line;
    }
    const std::string after = "[386Enh]\r\nkey=value\r\n";
    WriteFile(WininitPath(), before + after);
    std::string folder = temp_ / "Bramix";
    Install(folder, "held.txt\r\nuninstall.exe\r\n");
    std::string held = folder + "\\held.txt";
    WriteFile(held, "held");
    HANDLE open = CreateFileA(held.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, open);
    char shortHeld[MAX_PATH];
    ASSERT_NE(0u, GetShortPathNameA(held.c_str(), shortHeld, sizeof shortHeld));

    // On the NT family a file held without delete sharing can be neither deleted nor moved
    // aside for the restart: work left undone, which the caller hears of.
    RunQuietly(folder, IsNtFamily() ? kExitWorkLeftUndone : 0);
    // The NT family keeps the uninstaller for a second run (WhatIsInUseGoesAtTheNextRestart).
    EXPECT_TRUE(IsNtFamily() ? PathExists(folder + "\\uninstall.exe") : WaitUntilGone({folder + "\\uninstall.exe"}));
    CloseHandle(open);
    // The NT family keeps its own list and leaves wininit.ini alone.
    std::string ours = IsNtFamily() ? "" : "NUL=" + std::string(shortHeld) + "\r\n";
    EXPECT_EQ(before + ours + after, ReadFile(WininitPath()));
}

TEST_F(UninstallTest, NothingInUseLeavesNoPendingDeletion)
{
    std::string folder = temp_ / "Bramix";
    Install(folder, "Uninstall.lst\r\ndata.txt\r\nuninstall.exe\r\n");
    WriteFile(folder + "\\data.txt", "data");
    RunQuietly(folder);
    EXPECT_EQ(std::vector<std::string>{}, RestartDeletions());
    EXPECT_TRUE(WaitUntilGone({folder})) << ::testing::PrintToString(Files(folder));
}

TEST_F(UninstallTest, ALinkThePassesLeaveIsNotScheduled)
{
    MakeFolder(temp_ / "target");
    WriteFile(temp_ / "target\\kept.txt", "kept");
    std::string folder = temp_ / "Bramix";
    Install(folder, "link\r\nheld.txt\r\nuninstall.exe\r\n");
    UnixLink link(folder + "\\link", temp_ / "target");
    ASSERT_TRUE(link.Made());
    std::string held = folder + "\\held.txt";
    WriteFile(held, "held");
    HANDLE open = CreateFileA(held.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, open);

    // The listed link stays: work left undone, which the caller hears of. The held file
    // keeps the uninstaller on the NT family (WhatIsInUseGoesAtTheNextRestart).
    RunQuietly(folder, kExitWorkLeftUndone);
    EXPECT_TRUE(IsNtFamily() ? PathExists(folder + "\\uninstall.exe") : WaitUntilGone({folder + "\\uninstall.exe"}));
    CloseHandle(open);
    std::vector<std::string> pending;
    for (const std::string& p : RestartDeletions()) pending.push_back(LongPath(p));
    // The NT family schedules nothing by a path in the program folder (restart_test.cpp).
    std::vector<std::string> expected = {held};
    if (IsNtFamily()) expected = {};
    EXPECT_EQ(expected, pending);
    EXPECT_EQ((std::vector<std::string>{"kept.txt = kept"}), Files(temp_ / "target"));
}

} // namespace
