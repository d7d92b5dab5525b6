// Stands in for a program of the product running from its folder: it shows a window and
// notes in the file BRAMIX_WINDOWED_LOG names (outside that folder) when it is asked to
// close. It closes then, unless BRAMIX_WINDOWED_STAYS is set.
#include <windows.h>
#include <string>

namespace {

std::string g_log;
bool g_stays;

void Note(const char* line)
{
    HANDLE file = CreateFileA(g_log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written;
    WriteFile(file, line, lstrlenA(line), &written, NULL);
    WriteFile(file, "\n", 1, &written, NULL);
    CloseHandle(file);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        Note("asked to close");
        if (!g_stays) DestroyWindow(window);
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    char path[4096];
    DWORD n = GetEnvironmentVariableA("BRAMIX_WINDOWED_LOG", path, sizeof path);
    if (n == 0 || n >= sizeof path) return 2;
    g_log = path;
    g_stays = GetEnvironmentVariableA("BRAMIX_WINDOWED_STAYS", path, sizeof path) != 0;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "BramixTestWindow";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowA("BramixTestWindow", "Bramix test window", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                CW_USEDEFAULT, CW_USEDEFAULT, 200, 100, NULL, NULL, instance, NULL);
    if (!window) return 1;
    Note("shown");
    MSG message;
    while (GetMessageA(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    Note("closed");
    return 0;
}
