// What set-up applies and uninstall reverts. Each step goes on whatever the others did;
// none reports a failure.
#pragma once
#include "setup_ui/options.h"

// File associations with backups of their previous owners, volume extensions, ShellNew.
void SetAssociations(const SetupOptions* options);

// The shell extension's registration (flag 23 set) or its removal.
void SetShellExtension(const SetupOptions* options);

// Desktop and start-menu links and the program groups; groupPathOut (1024 bytes, or
// null) receives the per-user group folder when the group is made.
void SetShortcuts(const SetupOptions* options, char* groupPathOut);
bool CreateShortcut(const char* target, const char* linkFile, const char* description,
                    const char* iconFile, const char* arguments);
// The buffer holding path needs one spare byte after its terminator.
bool DeleteFolderTree(char* path);

// The uninstall's end of the "New" menu entries: "qyxnew.dat" and "zipnew.dat" in the
// program folder go while they hold exactly the bytes set-up writes there.
void RemoveTemplateFiles();

// Default apps and "Open with" for the chosen archive types (Windows Vista on; nothing
// on older systems). RemoveDefaultApps takes back what is there for the types not chosen,
// everything for an all-clear record; it runs before SetAssociations gives extensions
// back, so that an extension key that was nobody's can go with them.
void RemoveDefaultApps(const SetupOptions* options);
void RegisterDefaultApps(const SetupOptions* options);

void RegisterAppPath();
void RegisterFileTypes();
// The system's uninstall entry for the running program; its size estimate is that of the
// files the installation's list names.
void RegisterUninstall();
void ApplySetup(const SetupOptions* options, char* groupPathOut);
