#include "uninstall/script_text.h"
#include "base/path.h"
#include "base/product.h"
#include "base/text.h"

namespace {

bool Fail(char* out, size_t capacity)
{
    if (capacity) out[0] = '\0';
    return false;
}

} // namespace

bool EscapeBatchText(char* out, size_t capacity, const char* text)
{
    size_t used = 0;
    for (const char* p = text; *p; ++p) {
        // A line break would end the batch line inside the path and make its rest a
        // command; a quote would end the quoting. Neither belongs in a file name, and no
        // double-byte code page has such a second byte.
        if ((unsigned char)*p < 0x20 || *p == '"') return Fail(out, capacity);
        size_t need = *p == '%' ? 2 : 1;
        if (used + need + 1 > capacity) return Fail(out, capacity);
        out[used++] = *p;
        if (*p == '%') out[used++] = '%';
    }
    if (capacity == 0) return false;
    out[used] = '\0';
    return true;
}

bool ScriptFileName(int attempt, char* out, size_t capacity)
{
    if (attempt < 0 || attempt >= kScriptNameAttempts) return Fail(out, capacity);
    bool ok = attempt == 0 ? CopyText(out, capacity, SELF_REMOVAL_SCRIPT_NAME)
                           : FormatText(out, capacity, "Uninstall_Qyx%d.Bat", attempt);
    return ok || Fail(out, capacity);
}

bool IsCmdInterpreter(const char* interpreter)
{
    return EqualTextNoCaseAscii(NameOfPath(interpreter), "cmd.exe");
}

bool ComposeScriptFirstLine(char* out, size_t capacity, bool cmdDialect, const char* programPath)
{
    char program[kScriptPieceCapacity];
    if (!EscapeBatchText(program, sizeof program, programPath)) return Fail(out, capacity);
    bool ok = cmdDialect ? FormatText(out, capacity, "\"%s\" /wait\r\n", program)
                         : FormatText(out, capacity, "start /wait \"%s\" /wait\r\n", program);
    return ok || Fail(out, capacity);
}

bool ComposeDeletionBlock(char* out, size_t capacity, const char* programPath, const char* folder)
{
    char program[kScriptPieceCapacity];
    char directory[kScriptPieceCapacity];
    char folderWithSeparator[kScriptPieceCapacity];
    char listPath[kScriptPieceCapacity];
    char list[kScriptPieceCapacity];
    if (!CopyText(folderWithSeparator, sizeof folderWithSeparator, folder) ||
        !AppendBackslash(folderWithSeparator, sizeof folderWithSeparator) ||
        !JoinPath(listPath, sizeof listPath, folderWithSeparator, PRODUCT_LIST_FILE) ||
        !EscapeBatchText(program, sizeof program, programPath) ||
        !EscapeBatchText(directory, sizeof directory, folder) || !EscapeBatchText(list, sizeof list, listPath))
        return Fail(out, capacity);
    bool ok = FormatText(out, capacity, "del \"%s\"\r\ndel \"%s\"\r\nrd \"%s\"\r\nif not exist \"%s\" goto done\r\n",
                         program, list, directory, program);
    return ok || Fail(out, capacity);
}

bool ComposeScriptTail(char* out, size_t capacity, const char* programPath, const char* scriptPath)
{
    char program[kScriptPieceCapacity];
    char script[kScriptPieceCapacity];
    if (!EscapeBatchText(program, sizeof program, programPath) ||
        !EscapeBatchText(script, sizeof script, scriptPath))
        return Fail(out, capacity);
    bool ok = FormatText(out, capacity, ":done\r\nif exist \"%s\" \"%s\" /warning\r\ndel \"%s\"", program,
                         program, script);
    return ok || Fail(out, capacity);
}

bool ComposeInterpreterCommand(char* out, size_t capacity, bool cmdDialect, const char* interpreter,
                               const char* scriptPath)
{
    bool quote = false;
    for (const char* p = interpreter; *p; ++p) {
        if ((unsigned char)*p < 0x20 || *p == '"') return Fail(out, capacity);
        if (*p == ' ') quote = true;
    }
    const char* q = quote ? "\"" : "";
    // cmd may refuse the running script its own deletion; once the call returns it has let
    // go of the file, and the line deletes what is left.
    bool ok = cmdDialect ? FormatText(out, capacity, "%s%s%s /d /v:off /c call \"%s\" & del \"%s\"", q, interpreter, q,
                                      scriptPath, scriptPath)
                         : FormatText(out, capacity, "%s%s%s /c \"%s\"", q, interpreter, q, scriptPath);
    return ok || Fail(out, capacity);
}

#define SCRIPT_VALUE(name) "\"%" name "%\""

bool BatchPathReference(char* out, size_t capacity, const char* path, const char* variable)
{
    bool ascii = true;
    for (const char* p = path; *p; ++p)
        if ((unsigned char)*p >= 0x7F) ascii = false;
    if (ascii) return EscapeBatchText(out, capacity, path);
    // Not named here, yet it must be quotable all the same.
    for (const char* p = path; *p; ++p)
        if ((unsigned char)*p < 0x20 || *p == '"') return Fail(out, capacity);
    return FormatText(out, capacity, "%%%s%%", variable) || Fail(out, capacity);
}

bool ComposeReferencedScript(char* out, size_t capacity, const char* program, const char* list, const char* folder,
                             const char* script)
{
    char block[kScriptBlockCapacity];
    bool ok = *list ? FormatText(block, sizeof block,
                                 "del \"%s\"\r\ndel \"%s\"\r\nrd \"%s\"\r\nif not exist \"%s\" goto done\r\n", program,
                                 list, folder, program)
                    : FormatText(block, sizeof block, "del \"%s\"\r\nrd \"%s\"\r\nif not exist \"%s\" goto done\r\n",
                                 program, folder, program);
    ok = ok && FormatText(out, capacity, "\"%s\" /wait\r\n", program);
    for (int i = 0; i < kScriptDeletionAttempts; ++i) ok = ok && AppendText(out, capacity, block);
    size_t used = ok ? TextLength(out) : 0;
    ok = ok && FormatText(out + used, capacity - used, ":done\r\nif exist \"%s\" \"%s\" /warning\r\ndel \"%s\"", program,
                          program, script);
    return ok || Fail(out, capacity);
}

namespace {

// Appends "name=value" and its NUL at *used; false when it does not fit (one byte is kept
// for the block's final NUL) or the value holds a control character.
bool AppendVariable(char* out, size_t capacity, size_t* used, const char* name, const char* value1,
                    const char* value2 = "")
{
    const char* values[2] = {value1, value2};
    for (const char* v : values)
        for (const char* p = v; *p; ++p)
            if ((unsigned char)*p < 0x20) return false;
    size_t length = TextLength(name) + 1 + TextLength(value1) + TextLength(value2);
    if (*used + length + 2 > capacity) return false;
    return FormatText(out + *used, capacity - *used, "%s=%s%s", name, value1, value2) &&
           (*used += length + 1, true);
}

} // namespace

bool ComposeScriptEnvironment(char* out, size_t capacity, const ScriptEnvironment& e, size_t* length)
{
    *length = 0;
    if (capacity < 2) return false;
    char folder[kScriptPieceCapacity];
    char system[kScriptPieceCapacity];
    size_t used = 0;
    // Sorted by name, as the system keeps an environment.
    bool ok = CopyText(folder, sizeof folder, e.folder) && AppendBackslash(folder, sizeof folder) &&
              CopyText(system, sizeof system, e.systemFolder) && AppendBackslash(system, sizeof system) &&
              AppendVariable(out, capacity, &used, "COMSPEC", system, "cmd.exe") &&
              AppendVariable(out, capacity, &used, "PATH", e.systemFolder) &&
              AppendVariable(out, capacity, &used, "PATHEXT", ".COM;.EXE;.BAT;.CMD") &&
              AppendVariable(out, capacity, &used, SCRIPT_FOLDER_VARIABLE, e.folder) &&
              AppendVariable(out, capacity, &used, SCRIPT_LIST_VARIABLE, folder, PRODUCT_LIST_FILE) &&
              AppendVariable(out, capacity, &used, SCRIPT_PROGRAM_VARIABLE, e.programPath) &&
              AppendVariable(out, capacity, &used, SCRIPT_PATH_VARIABLE, e.scriptPath) &&
              AppendVariable(out, capacity, &used, SCRIPT_OWN_FOLDER_VARIABLE, e.scriptFolder) &&
              AppendVariable(out, capacity, &used, "SystemRoot", e.windowsFolder) &&
              AppendVariable(out, capacity, &used, "TEMP", e.tempFolder) &&
              AppendVariable(out, capacity, &used, "TMP", e.tempFolder) &&
              AppendVariable(out, capacity, &used, "windir", e.windowsFolder);
    if (!ok) {
        out[0] = out[1] = '\0';
        return false;
    }
    out[used++] = '\0';
    *length = used;
    return true;
}

bool ComposeVariableInterpreterCommand(char* out, size_t capacity, const char* interpreter)
{
    for (const char* p = interpreter; *p; ++p)
        if ((unsigned char)*p < 0x20 || *p == '"') return Fail(out, capacity);
    // "/e:on": the "rd /s" below is an extension, which a user's setting could turn off.
    bool ok = CopyText(out, capacity, "\"") && AppendText(out, capacity, interpreter) &&
              AppendText(out, capacity,
                         "\" /d /e:on /v:off /c call " SCRIPT_VALUE(SCRIPT_PATH_VARIABLE)
                         " & rd /s /q " SCRIPT_VALUE(SCRIPT_OWN_FOLDER_VARIABLE));
    return ok || Fail(out, capacity);
}
