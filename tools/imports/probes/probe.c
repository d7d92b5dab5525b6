/* A tiny program whose imports the checker must judge: built once as it stands (only
   functions that Windows 95 and NT 4.0 export) and once with each fault switched on. */
#include <windows.h>

#if defined(PROBE_NEWER)
/* Vista's; declared here so that the probe builds whatever the headers' target version. */
__declspec(dllimport) ULONGLONG WINAPI GetTickCount64(void);
#elif defined(PROBE_ORDINAL)
/* Bound by the import library of ordinal.def: imported by ordinal, not by name. */
void OrdinalProbe(void);
#elif defined(PROBE_UNLISTED)
/* From a DLL that no export list covers. */
__declspec(dllimport) DWORD WINAPI timeGetTime(void);
#elif defined(PROBE_PROGRAM_FOLDER)
/* From a DLL that every target exports it from, but that the loader looks for in the
   program folder first. */
__declspec(dllimport) DWORD WINAPI GetFileVersionInfoSizeA(LPCSTR, LPDWORD);
#elif defined(PROBE_I386_CRT)
/* Bound by the import library of i386crt.def: msvcrt.dll's i386-only start-up entry, which
   every 32-bit msvcrt.dll exports and no x64 one does. */
__declspec(dllimport) int *__cdecl __p__fmode(void);
#endif

int main(void)
{
    DWORD ticks = GetTickCount();
#if defined(PROBE_NEWER)
    ticks += (DWORD)GetTickCount64();
#elif defined(PROBE_ORDINAL)
    OrdinalProbe();
#elif defined(PROBE_UNLISTED)
    ticks += timeGetTime();
#elif defined(PROBE_PROGRAM_FOLDER)
    ticks += GetFileVersionInfoSizeA("probe.exe", NULL);
#elif defined(PROBE_I386_CRT)
    ticks += (DWORD)*__p__fmode();
#endif
    if (ticks == 1) MessageBoxA(NULL, "probe", "probe", MB_OK);
    return 0;
}
