// The text of the self-removal script and the command line that starts it. Byte-level:
// no windows.h here.
//
// The paths handed in are already as the batch file must hold them: in the OEM code page,
// which is how the command interpreter reads a batch file. The interpreter expands '%'
// even inside double quotes, so every '%' of a path is doubled here.
#pragma once
#include <stddef.h>

enum {
    kScriptPieceCapacity = 1024,
    // A deletion block names four paths (the program twice), each up to a piece.
    kScriptBlockCapacity = 4 * kScriptPieceCapacity + 128,
    kScriptCommandCapacity = 512,
    kScriptDeletionAttempts = 5,
};

#define SELF_REMOVAL_SCRIPT_NAME "Uninstall_Qyx.Bat"

// How many names the script may try where it cannot have a folder of its own.
enum { kScriptNameAttempts = 100 };

// The script's file name for the attempt (0 to kScriptNameAttempts - 1) into out: the
// usual name first, then "Uninstall_Qyx1.Bat" and on. False, leaving out empty, when the
// attempt is out of range or the name does not fit.
bool ScriptFileName(int attempt, char* out, size_t capacity);

// Copies text into out with every '%' doubled. False, leaving out empty, if it does not fit
// or holds a control character (a line break among them) or a double quote.
bool EscapeBatchText(char* out, size_t capacity, const char* text);

// True when the interpreter's file name is "cmd.exe": that interpreter takes a quoted first
// argument of "start" as the window title, and knows the switches "/d" and "/v:off".
bool IsCmdInterpreter(const char* interpreter);

// Each composer returns false, leaving out empty, when the piece does not fit capacity.
// cmdDialect: the script runs in cmd (which waits for a program it starts from a batch
// file), else in the 9x family's interpreter (which needs "start /wait").
bool ComposeScriptFirstLine(char* out, size_t capacity, bool cmdDialect, const char* programPath);
// Written kScriptDeletionAttempts times in a row: the program, then the list file
// "Uninstall.lst" in folder (kept by the uninstaller until its script runs), then folder.
bool ComposeDeletionBlock(char* out, size_t capacity, const char* programPath, const char* folder);
// The last line deletes the script and has no line end.
bool ComposeScriptTail(char* out, size_t capacity, const char* programPath, const char* scriptPath);

// The interpreter's command line. With cmd, "/d" keeps an AutoRun command out and "/v:off"
// a delayed-expansion setting: neither may change what the script does; the script is
// called, and deleted once more after the call. The interpreter
// is quoted when it holds a blank; one that holds a quote or a control character is
// refused. An empty interpreter stays empty: the line names no program, so nothing starts.
bool ComposeInterpreterCommand(char* out, size_t capacity, bool cmdDialect, const char* interpreter,
                               const char* scriptPath);

// ---- The NT family's script: ASCII whatever code page reads it -------------------------
//
// The uninstaller starts that script with an environment of its own making, which holds
// every path the script names in these variables. The script names a path that is ASCII
// as it stands ('%' doubled), and any other through its variable: its text is ASCII, so
// that no code page a user may give the console reads another path in it. (Paths are
// named as they stand where they can be: some interpreters expand a '%' that a variable's
// value brings in.)
#define SCRIPT_PROGRAM_VARIABLE "QYXPROGRAM"       // the uninstaller
#define SCRIPT_LIST_VARIABLE "QYXLIST"             // the list file in the program folder
#define SCRIPT_FOLDER_VARIABLE "QYXFOLDER"         // the program folder
#define SCRIPT_PATH_VARIABLE "QYXSCRIPT"           // the script
#define SCRIPT_OWN_FOLDER_VARIABLE "QYXSCRIPTDIR"  // the script's own folder

enum { kScriptEnvironmentCapacity = 8192 };

struct ScriptEnvironment {
    const char* systemFolder;   // the system folder: PATH, and the interpreter's folder
    const char* windowsFolder;  // SystemRoot and windir
    const char* tempFolder;     // TEMP and TMP
    const char* programPath;
    const char* folder;         // the program folder
    const char* scriptPath;
    const char* scriptFolder;   // without a final backslash
};

// How the script names path: as it stands with every '%' doubled when it is printable
// ASCII, else as "%variable%". False, leaving out empty, when it does not fit or holds a
// control character or a double quote.
bool BatchPathReference(char* out, size_t capacity, const char* path, const char* variable);

// The whole script, five deletion attempts included, from the four references (each as
// BatchPathReference gives it); an empty list reference leaves the list out. A buffer of
// kScriptBlockCapacity * (kScriptDeletionAttempts + 1) bytes holds any.
bool ComposeReferencedScript(char* out, size_t capacity, const char* program, const char* list, const char* folder,
                             const char* script);
// The environment block (NAME=value pairs, each ended by a NUL, sorted by name, ended by
// one more NUL) into out; *length receives its size in bytes. False, leaving out an empty
// block, when it does not fit or a value holds a control character.
bool ComposeScriptEnvironment(char* out, size_t capacity, const ScriptEnvironment& values, size_t* length);
// The command line for the system's cmd.exe (interpreter: its full path): it calls the
// script by its full path and removes the script's folder once the call returns, which is
// when every interpreter has let go of the script.
bool ComposeVariableInterpreterCommand(char* out, size_t capacity, const char* interpreter);
