// Names of the product that several parts of the program share. Also read by the
// resource compiler: definitions only.
#pragma once

#define PRODUCT_MAIN_PROGRAM   "Bramix.exe"
#define PRODUCT_HELP_FILE      "bramix.hlp"
#define PRODUCT_FILE_TYPE      "Bramix"
#define PRODUCT_ZIP_TYPE       "Bramix.ZIP"
#define PRODUCT_REV_TYPE       "Bramix.REV"
#define PRODUCT_SETTINGS_KEY   "Software\\Bramix"
// Under HKEY_LOCAL_MACHINE, in the build's registry view: what set-up records to undo a
// machine-wide change. Only administrators can write it.
#define PRODUCT_MACHINE_KEY    "Software\\Bramix"
#define PRODUCT_UNINSTALL_KEY  "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Bramix archiver"
#define PRODUCT_APP_PATHS_KEY  "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Bramix.exe"
#define PRODUCT_LANGUAGE_MODULE "qyxlng.dll"
#define PRODUCT_LANGUAGE_FILE  "uninstall.lng"
#define PRODUCT_SHELL_EXTENSION "qyxext.dll"
#define PRODUCT_LIST_FILE      "Uninstall.lst"

// The version resource and the uninstall entry's "DisplayVersion" and "Publisher".
#define PRODUCT_VERSION_NUMBERS 1,0,0,0
#define PRODUCT_VERSION_TEXT   "1.0"
#define PRODUCT_PUBLISHER      "The Bramix developers"
