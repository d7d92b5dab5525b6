/* A DLL planted under a system DLL's name (riched32.dll, version.dll) where an attacker
   could put it: the program folder or the current directory. Loading it leaves
   "<its path>.loaded". */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) {
        char path[MAX_PATH + 16];
        DWORD n = GetModuleFileNameA(instance, path, MAX_PATH);
        if (n > 0 && n < MAX_PATH) {
            lstrcatA(path, ".loaded");
            HANDLE mark = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
            if (mark != INVALID_HANDLE_VALUE) CloseHandle(mark);
        }
    }
    return TRUE;
}

/* An entry for rundll32, so that a test can load the file by its path in a process of
   its own, to see that the mark works: the loading alone leaves it. */
__declspec(dllexport) void CALLBACK Mark(HWND window, HINSTANCE instance, LPSTR line, int show)
{
    (void)window;
    (void)instance;
    (void)line;
    (void)show;
}
