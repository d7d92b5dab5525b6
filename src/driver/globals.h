// Process-wide values set by the driver and read by the dialogs and the shortcut step.
#pragma once
#include <windows.h>
#include "base/path.h"

extern bool SilentMode;
extern HICON DialogIcon;
// The same icon at the size of a caption's small icon, which follows the screen's
// resolution: drawn from its own image rather than shrunk from the large one.
extern HICON DialogSmallIcon;
extern HFONT HeadingFont;
extern char ProgramGroupFolder[kPathCapacity];
