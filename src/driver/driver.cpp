#include "driver/driver.h"
#include "base/product.h"
#include "base/system.h"
#include "base/text.h"
#include "driver/globals.h"
#include "driver/switches.h"
#include "lang/language.h"
#include "lang/resources.h"
#include "resources/resource.h"
#include "setup_ui/setup_dialogs.h"
#include "uninstall/undone.h"
#include "uninstall/uninstall.h"
#include <ole2.h>
#include <shellapi.h>

namespace {

// A DLL named by its bare name is looked for in the program folder and the current
// directory before the system folder: restrict the search where the system allows it
// (SetDefaultDllDirectories: Windows 8, or 7 with KB2533623; absent on the 9x family).
void RestrictDllSearch()
{
    typedef BOOL(WINAPI * SetDefaultDllDirectoriesFn)(DWORD);
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    SetDefaultDllDirectoriesFn setDirs =
        kernel ? (SetDefaultDllDirectoriesFn)(void*)GetProcAddress(kernel, "SetDefaultDllDirectories")
               : nullptr;
    if (setDirs) setDirs(LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
}

HMODULE LoadRichEdit()
{
    char path[kPathCapacity];
    UINT n = GetSystemDirectoryA(path, sizeof path);
    if (n == 0 || n >= sizeof path) return NULL;
    if (!AppendBackslash(path, sizeof path) || !AppendText(path, sizeof path, "riched32.dll"))
        return NULL;
    return LoadLibraryA(path);
}

void ShowWarning()
{
    // A cut path would name another file: the message then names none.
    char path[kPathCapacity];
    ProgramPath(path);
    char message[512];
    ComposeWarningMessage(message, sizeof message, path);
    MessageBoxA(NULL, message, GetString(IDS_UNINSTALL_CAPTION), MB_SETFOREGROUND | MB_ICONINFORMATION);
}

} // namespace

void RunSetup()
{
    // -1 means the dialog could not be made: that is no confirmed set-up.
    INT_PTR result = DialogBoxParamA(ResourceModule, "SETUPDLG", NULL, SetupDialogProc, 0);
    if (result <= 0) return;
    DialogBoxParamA(ResourceModule, "DONEDLG", NULL, DoneDialogProc, 0);
    if (!ProgramGroupFolder[0]) return;
    // Where the system starts a new shell process for the window, that process inherits
    // the working folder: never the program folder (set-up's current directory), which an
    // uninstall must be able to remove while the window is still open.
    char systemFolder[kPathCapacity];
    UINT n = GetSystemDirectoryA(systemFolder, sizeof systemFolder);
    if (n == 0 || n >= sizeof systemFolder) systemFolder[0] = '\0';
    ShellExecuteA(NULL, "open", ProgramGroupFolder, NULL, systemFolder[0] ? systemFolder : NULL, SW_SHOWNORMAL);
}

void ComposeWarningMessage(char* message, size_t capacity, const char* programPath)
{
    // Both texts may come from a translation: they are data, never formats.
    CopyText(message, capacity, GetString(IDS_UNINSTALL_DONE));
    AppendText(message, capacity, "\n");
    size_t used = TextLength(message);
    InsertArgument(message + used, capacity - used, GetString(IDS_DELETE_MANUALLY), programPath);
}

namespace {

// The heading's height at 96 DPI, where the dialogs' 8-point text is 11 pixels high.
const int kHeadingPixelsAt96Dpi = 12;

// The screen's resolution, which the dialogs' own font follows (the program declares
// itself aware of it, so that the system does not stretch its windows as pictures).
int ScreenDpi()
{
    HDC screen = GetDC(NULL);
    int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen) ReleaseDC(NULL, screen);
    return dpi > 0 ? dpi : 96;
}

} // namespace

HMODULE StartUp(HINSTANCE instance, const char* languageFolder)
{
    RestrictDllSearch();
    // Given a folder, the module's name takes the place of the file's in the path.
    char path[kPathCapacity];
    const char* fileName = PRODUCT_LANGUAGE_FILE;
    const char* modulePath = nullptr;
    if (languageFolder && JoinPath(path, sizeof path, languageFolder, PRODUCT_LANGUAGE_FILE))
        fileName = modulePath = path;
    TheExtResource.Load(instance, modulePath);
    TheLanguage.LoadLanguageFile(fileName);
    OleInitialize(NULL);
    HMODULE richEdit = LoadRichEdit();
    DialogIcon = LoadIconA(ResourceModule, "QYXICON");
    DialogSmallIcon = (HICON)LoadImageA(ResourceModule, "QYXICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                        GetSystemMetrics(SM_CYSMICON), 0);
    HeadingFont = CreateFontA(-MulDiv(kHeadingPixelsAt96Dpi, ScreenDpi(), 96), 0, 0, 0, FW_BOLD, FALSE, FALSE,
                              FALSE, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    return richEdit;
}

void ShutDown(HMODULE richEdit)
{
    if (richEdit) FreeLibrary(richEdit);
    OleUninitialize();
    DeleteObject(HeadingFont);
    HeadingFont = NULL;
    // Loaded at a size of its own: not shared, unlike the one LoadIconA gives.
    if (DialogSmallIcon) DestroyIcon(DialogSmallIcon);
    DialogSmallIcon = NULL;
}

int RunProgram(HINSTANCE instance, const char* commandTail)
{
    Switch mode = ParseSwitch(commandTail, &SilentMode);
    // The script runs these after the program's files were deleted: a module in the
    // program folder then is someone else's. The warning reads its texts from the program
    // and the language file (data); the pause needs nothing at all.
    if (mode == SwitchWait || mode == SwitchWarning) {
        RestrictDllSearch();
        TheExtResource.UseProgram(instance);
        if (mode == SwitchWait) {
            WaitForUninstallToEnd();
        } else {
            TheLanguage.LoadLanguageFile(PRODUCT_LANGUAGE_FILE);
            ShowWarning();
        }
        return 0;
    }

    HMODULE richEdit = StartUp(instance, nullptr);
    int exitCode = 0;
    switch (mode) {
    case SwitchUninstall: RunUninstall(); break;
    case SwitchUninstallCommand:
        // A quiet uninstall shows no box: its caller learns this way of a missing list and
        // of work left undone (an interactive one has said what is left).
        if (!RunUninstall()) {
            if (SilentMode) exitCode = kExitNothingUninstalled;
        } else if (SilentMode && UndoneSoFar() != 0) {
            exitCode = kExitWorkLeftUndone;
        }
        break;
    case SwitchSetup: RunSetup(); break;
    case SwitchWait:
    case SwitchWarning:
    case SwitchClean:
    case SwitchNothing: break;
    }

    ShutDown(richEdit);
    return exitCode;
}
