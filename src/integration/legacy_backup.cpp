#include "integration/legacy_backup.h"
#include "base/text.h"

namespace {

enum { kClassLimit = 200, kContentLimit = 127, kTemplateLimit = 259 };

// The shell's own classes and those of programs and scripts: an extension named after
// one of them opens as a folder or runs as code. The machine's own executable
// extensions are checked apart from this list by the caller.
const char* const kForbiddenClasses[] = {
    "*", "AllFilesystemObjects", "AppID", "Application", "batfile", "CLSID", "cmdfile", "comfile",
    "cplfile", "Directory", "Drive", "exefile", "Folder", "htafile", "inffile", "InternetShortcut",
    "Interface", "JSEFile", "JSFile", "lnkfile", "Microsoft.PowerShellScript.1", "MSCFile", "Msi.Package",
    "piffile", "regfile", "scrfile", "scriptletfile", "ShellScrap", "SystemFileAssociations", "TypeLib",
    "Unknown", "VBEFile", "VBSFile", "WSFFile", "WSHFile",
};

bool Printable(char c) { return (unsigned char)c > 0x20 && (unsigned char)c < 0x7F; }

} // namespace

bool AcceptableLegacyClass(const char* name)
{
    size_t length = TextLength(name);
    if (length == 0 || length > kClassLimit || name[0] == '.') return false;
    for (size_t i = 0; i < length; ++i)
        if (!Printable(name[i]) || name[i] == '\\') return false;
    for (const char* forbidden : kForbiddenClasses)
        if (EqualTextNoCaseAscii(name, forbidden)) return false;
    return true;
}

bool AcceptableLegacyContentType(const char* text)
{
    size_t length = TextLength(text), slashes = 0;
    if (length < 3 || length > kContentLimit || text[0] == '/' || text[length - 1] == '/') return false;
    for (size_t i = 0; i < length; ++i) {
        if (!Printable(text[i]) || text[i] == '\\') return false;
        if (text[i] == '/') ++slashes;
    }
    return slashes == 1;
}

bool AcceptableLegacyTemplate(const char* text)
{
    size_t length = TextLength(text);
    if (length == 0 || length > kTemplateLimit) return false;
    if (text[0] == '*') return length == 1;
    bool separators = false;
    for (size_t i = 0; i < length; ++i) {
        // Bytes of the ANSI code page above 0x7F are letters of a path.
        unsigned char c = (unsigned char)text[i];
        if (c < 0x20 || c == 0x7F || c == '"' || c == '<' || c == '>' || c == '|' || c == '?' || c == '*') return false;
        if (c == '.' && text[i + 1] == '.') return false;
        if (c == '\\' || c == '/' || c == ':') separators = true;
    }
    if (!separators) return true;
    // A full path on a lettered drive: "C:\...", with no other colon.
    bool letter = (text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z');
    if (!letter || text[1] != ':' || text[2] != '\\') return false;
    for (size_t i = 2; i < length; ++i)
        if (text[i] == ':' || text[i] == '/') return false;
    return true;
}
