// The self-removal script's text and the interpreter's command line.
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>
#include "uninstall/script_text.h"

namespace {

const char kPoison = '\xCC';
const char* const kProgram = "C:\\Program Files\\Bramix\\uninstall.exe";
const char* const kFolder = "C:\\Program Files\\Bramix";
const char* const kScript = "C:\\TEMP\\Uninstall_Qyx.Bat";

// The whole script as the uninstaller writes it.
std::string Script(bool cmdDialect, const char* program, const char* folder, const char* script)
{
    char piece[kScriptPieceCapacity];
    std::string out;
    EXPECT_TRUE(ComposeScriptFirstLine(piece, sizeof piece, cmdDialect, program));
    out += piece;
    EXPECT_TRUE(ComposeDeletionBlock(piece, sizeof piece, program, folder));
    for (int i = 0; i < kScriptDeletionAttempts; ++i) out += piece;
    EXPECT_TRUE(ComposeScriptTail(piece, sizeof piece, program, script));
    out += piece;
    return out;
}

std::string Block(const std::string& program, const std::string& folder)
{
    std::string list = folder + (folder.back() == '\\' ? "" : "\\") + "Uninstall.lst";
    return "del \"" + program + "\"\r\ndel \"" + list + "\"\r\nrd \"" + folder + "\"\r\nif not exist \"" + program +
           "\" goto done\r\n";
}

size_t Lines(const std::string& script)
{
    size_t lines = 1;
    for (size_t at = script.find("\r\n"); at != std::string::npos; at = script.find("\r\n", at + 2)) ++lines;
    return lines;
}

TEST(ScriptTextTest, CmdScriptWaitsDeletesFiveTimesAndEndsWithoutLineEnd)
{
    std::string p = kProgram, d = kFolder;
    std::string expected = "\"" + p + "\" /wait\r\n";
    for (int i = 0; i < 5; ++i) expected += Block(p, d);
    expected += ":done\r\nif exist \"" + p + "\" \"" + p + "\" /warning\r\ndel \"" + kScript + "\"";
    std::string script = Script(true, kProgram, kFolder, kScript);
    EXPECT_EQ(expected, script);
    EXPECT_EQ(24u, Lines(script));
}

TEST(ScriptTextTest, NineXScriptStartsTheProgramWithStartWait)
{
    std::string script = Script(false, kProgram, kFolder, kScript);
    EXPECT_EQ(0u, script.find("start /wait \"" + std::string(kProgram) + "\" /wait\r\ndel \""));
    EXPECT_EQ(Script(true, kProgram, kFolder, kScript).substr(strlen(kProgram) + 10),
              script.substr(strlen(kProgram) + 22));
}

TEST(ScriptTextTest, DriveRootIsNamedByTheRdLine)
{
    std::string script = Script(true, "Q:\\uninstall.exe", "Q:\\", kScript);
    EXPECT_NE(std::string::npos, script.find("\r\nrd \"Q:\\\"\r\n"));
    EXPECT_NE(std::string::npos, script.find("\r\ndel \"Q:\\Uninstall.lst\"\r\n"));
}

TEST(ScriptTextTest, DoublesEveryPercentAndLeavesTheRestAsItIs)
{
    // cmd expands "%TEMP%" inside quotes too; "!", "&", "^" and "(" are plain there
    // once delayed expansion is off.
    std::string script = Script(true, "C:\\a%TEMP%b\\x!y!\\uninstall.exe", "C:\\a%TEMP%b\\x!y!",
                                "C:\\T%\\a&b^c(d)\\Uninstall_Qyx.Bat");
    std::string p = "C:\\a%%TEMP%%b\\x!y!\\uninstall.exe";
    std::string expected = "\"" + p + "\" /wait\r\n";
    for (int i = 0; i < 5; ++i) expected += Block(p, "C:\\a%%TEMP%%b\\x!y!");
    expected += ":done\r\nif exist \"" + p + "\" \"" + p + "\" /warning\r\ndel \"C:\\T%%\\a&b^c(d)\\Uninstall_Qyx.Bat\"";
    EXPECT_EQ(expected, script);
}

TEST(ScriptTextTest, EscapeStaysWithinItsBuffer)
{
    char out[8];
    // "a%%b%%" is 6 characters: it needs 7 bytes.
    memset(out, kPoison, sizeof out);
    EXPECT_FALSE(EscapeBatchText(out, 6, "a%b%"));
    EXPECT_STREQ("", out);
    EXPECT_EQ(kPoison, out[6]);
    memset(out, kPoison, sizeof out);
    EXPECT_TRUE(EscapeBatchText(out, 7, "a%b%"));
    EXPECT_STREQ("a%%b%%", out);
    EXPECT_EQ(kPoison, out[7]);
    memset(out, kPoison, sizeof out);
    EXPECT_FALSE(EscapeBatchText(out, 2, "%"));  // half a pair is never written
    EXPECT_STREQ("", out);
}

TEST(ScriptTextTest, PieceThatDoesNotFitIsRefusedWhole)
{
    // A cut piece could end inside a path and name another file.
    std::string longPath = "C:\\" + std::string(600, 'x') + "\\uninstall.exe";
    char piece[kScriptPieceCapacity + 8];
    memset(piece, kPoison, sizeof piece);
    EXPECT_FALSE(ComposeDeletionBlock(piece, kScriptPieceCapacity, longPath.c_str(), kFolder));
    EXPECT_STREQ("", piece);
    EXPECT_EQ(kPoison, piece[kScriptPieceCapacity]);

    // 500 '%' double to 1000 bytes: with the quotes and " /wait\r\n" that is too much.
    std::string percents = "C:\\" + std::string(500, '%');
    memset(piece, kPoison, sizeof piece);
    EXPECT_FALSE(ComposeScriptFirstLine(piece, kScriptPieceCapacity, true, (percents + std::string(20, 'p')).c_str()));
    EXPECT_STREQ("", piece);
    EXPECT_TRUE(ComposeScriptFirstLine(piece, kScriptPieceCapacity, true, percents.c_str()));
    EXPECT_EQ(1003u + 10u, strlen(piece));
    // One long path fits the tail; the program's, which it names twice, does not.
    memset(piece, kPoison, sizeof piece);
    EXPECT_TRUE(ComposeScriptTail(piece, kScriptPieceCapacity, kProgram, longPath.c_str()));
    EXPECT_EQ(kPoison, piece[strlen(piece) + 1]);
    EXPECT_EQ(kPoison, piece[kScriptPieceCapacity]);
    memset(piece, kPoison, sizeof piece);
    EXPECT_FALSE(ComposeScriptTail(piece, kScriptPieceCapacity, longPath.c_str(), kScript));
    EXPECT_STREQ("", piece);
    EXPECT_EQ(kPoison, piece[kScriptPieceCapacity]);
}

// The longest paths a piece holds make a block and a script that their buffers hold.
TEST(ScriptTextTest, LongestPathsFitTheBlockAndTheScript)
{
    const std::string folder = "C:\\" + std::string(kScriptPieceCapacity - 40, 'f');
    const std::string program = folder + "\\" + std::string(31, 'p') + ".exe";  // 1023 bytes
    ASSERT_EQ(kScriptPieceCapacity - 1u, program.size());
    static char block[kScriptBlockCapacity];
    EXPECT_TRUE(ComposeDeletionBlock(block, sizeof block, program.c_str(), folder.c_str()));
    static char script[kScriptBlockCapacity * (kScriptDeletionAttempts + 1)];
    EXPECT_TRUE(ComposeReferencedScript(script, sizeof script, program.c_str(), program.c_str(), program.c_str(),
                                        program.c_str()));
    EXPECT_EQ(24u, Lines(script));
}

TEST(ScriptTextTest, PathThatWouldBreakItsLineOrQuotesIsRefused)
{
    // A TEMP value is anybody's text: "x\r\ndel ..." would be a command line of its own.
    static const char* const paths[] = {
        "C:\\T\r\ndel C:\\*\\Uninstall_Qyx.Bat",
        "C:\\T\n\\Uninstall_Qyx.Bat",
        "C:\\T\r\\Uninstall_Qyx.Bat",
        "C:\\a\006b\\uninstall.exe",  // found by the script fuzzer
        "C:\\T\" & rd /s /q C:\\ & \"\\Uninstall_Qyx.Bat",
    };
    char piece[kScriptPieceCapacity + 8];
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        memset(piece, kPoison, sizeof piece);
        EXPECT_FALSE(ComposeScriptFirstLine(piece, kScriptPieceCapacity, true, path));
        EXPECT_STREQ("", piece);
        EXPECT_FALSE(ComposeDeletionBlock(piece, kScriptPieceCapacity, kProgram, path));
        EXPECT_STREQ("", piece);
        EXPECT_FALSE(ComposeScriptTail(piece, kScriptPieceCapacity, kProgram, path));
        EXPECT_STREQ("", piece);
        EXPECT_EQ(kPoison, piece[1]);
    }
    // Bytes from 0x80 up are ordinary characters of the code page.
    EXPECT_TRUE(ComposeScriptTail(piece, kScriptPieceCapacity, kProgram, "C:\\T\x81\x7f\xe9\\Uninstall_Qyx.Bat"));
}

TEST(ScriptTextTest, InterpreterCommandLine)
{
    char command[kScriptCommandCapacity + 8];
    memset(command, kPoison, sizeof command);
    ASSERT_TRUE(ComposeInterpreterCommand(command, kScriptCommandCapacity, true,
                                          "C:\\windows\\system32\\cmd.exe", kScript));
    EXPECT_STREQ("C:\\windows\\system32\\cmd.exe /d /v:off /c call \"C:\\TEMP\\Uninstall_Qyx.Bat\" & del \"C:\\TEMP\\Uninstall_Qyx.Bat\"",
                 command);
    EXPECT_EQ(kPoison, command[strlen(command) + 1]);
    ASSERT_TRUE(ComposeInterpreterCommand(command, kScriptCommandCapacity, false, "C:\\WINDOWS\\COMMAND.COM",
                                          kScript));
    EXPECT_STREQ("C:\\WINDOWS\\COMMAND.COM /c \"C:\\TEMP\\Uninstall_Qyx.Bat\"", command);
    // No interpreter: the line names no program, so nothing starts.
    ASSERT_TRUE(ComposeInterpreterCommand(command, kScriptCommandCapacity, false, "", kScript));
    EXPECT_STREQ(" /c \"C:\\TEMP\\Uninstall_Qyx.Bat\"", command);

    std::string longInterpreter = "C:\\" + std::string(480, 'i') + "\\cmd.exe";
    memset(command, kPoison, sizeof command);
    EXPECT_FALSE(ComposeInterpreterCommand(command, kScriptCommandCapacity, true, longInterpreter.c_str(), kScript));
    EXPECT_STREQ("", command);
    EXPECT_EQ(kPoison, command[kScriptCommandCapacity]);
}

TEST(ScriptTextTest, RecognisesCmdByItsFileName)
{
    EXPECT_TRUE(IsCmdInterpreter("C:\\windows\\system32\\cmd.exe"));
    EXPECT_TRUE(IsCmdInterpreter("C:\\WINNT\\SYSTEM32\\CMD.EXE"));
    EXPECT_TRUE(IsCmdInterpreter("cmd.exe"));
    EXPECT_FALSE(IsCmdInterpreter("C:\\WINDOWS\\COMMAND.COM"));
    EXPECT_FALSE(IsCmdInterpreter("C:\\tools\\mycmd.exe"));
    EXPECT_FALSE(IsCmdInterpreter("C:\\cmd.exe\\shell.exe"));
    EXPECT_FALSE(IsCmdInterpreter(""));
}

TEST(ScriptTextTest, InterpreterIsQuotedWhereItHoldsABlank)
{
    char command[kScriptCommandCapacity + 8];
    const struct {
        bool cmdDialect;
        const char* interpreter;
        const char* expected;  // null: refused
    } cases[] = {
        {true, "C:\\t5\\my tools\\cmd.exe",
         "\"C:\\t5\\my tools\\cmd.exe\" /d /v:off /c call \"Uninstall_Qyx.Bat\" & del \"Uninstall_Qyx.Bat\""},
        {false, "C:\\My Dos\\COMMAND.COM", "\"C:\\My Dos\\COMMAND.COM\" /c \"Uninstall_Qyx.Bat\""},
        {false, "", " /c \"Uninstall_Qyx.Bat\""},
        {true, "C:\\a\" b\\cmd.exe", nullptr},
        {false, "C:\\a\r\nb\\COMMAND.COM", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interpreter);
        memset(command, kPoison, sizeof command);
        bool ok = ComposeInterpreterCommand(command, kScriptCommandCapacity, c.cmdDialect, c.interpreter,
                                            SELF_REMOVAL_SCRIPT_NAME);
        EXPECT_EQ(c.expected != nullptr, ok);
        EXPECT_STREQ(c.expected ? c.expected : "", command);
        EXPECT_EQ(kPoison, command[strlen(command) + 1]);
    }
}

// ---- The NT family's script: every path through the environment --------------------------

TEST(ScriptTextTest, PathsAreNamedAsTheyStandWhereAsciiElseByTheirVariable)
{
    const struct {
        const char* path;
        const char* expected;  // null: refused
    } cases[] = {
        {"C:\\Program Files\\a%TEMP%b!x!&^(y)\\uninstall.exe", "C:\\Program Files\\a%%TEMP%%b!x!&^(y)\\uninstall.exe"},
        {"C:\\Pezu\xF1" "ero\\uninstall.exe", "%QYXPROGRAM%"},
        {"C:\\Pezu\xF1" "ero%OS%\\uninstall.exe", "%QYXPROGRAM%"},
        {"C:\\a\x7F\\uninstall.exe", "%QYXPROGRAM%"},
        {"C:\\a\"b\\uninstall.exe", nullptr},
        {"C:\\\xF1\"b\\uninstall.exe", nullptr},
        {"C:\\\xF1\r\ndel C:\\x", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        char out[64];
        memset(out, kPoison, sizeof out);
        EXPECT_EQ(c.expected != nullptr, BatchPathReference(out, 60, c.path, SCRIPT_PROGRAM_VARIABLE));
        EXPECT_STREQ(c.expected ? c.expected : "", out);
        EXPECT_EQ(kPoison, out[60]);
    }
    char out[16];
    memset(out, kPoison, sizeof out);
    EXPECT_FALSE(BatchPathReference(out, 12, "C:\\\xF1", SCRIPT_PROGRAM_VARIABLE));  // "%QYXPROGRAM%" needs 13
    EXPECT_STREQ("", out);
    EXPECT_EQ(kPoison, out[12]);
}

TEST(ScriptTextTest, ReferencedScriptIsAsciiWithTheSameLinesAsEveryScript)
{
    char script[kScriptPieceCapacity * 2 + 8];
    memset(script, kPoison, sizeof script);
    ASSERT_TRUE(ComposeReferencedScript(script, kScriptPieceCapacity * 2, "%QYXPROGRAM%", "%QYXLIST%", "C:\\P%%x",
                                        "C:\\WINDOWS\\Temp\\Qyx0123ABCD\\Uninstall_Qyx.Bat"));
    std::string block = "del \"%QYXPROGRAM%\"\r\ndel \"%QYXLIST%\"\r\nrd \"C:\\P%%x\"\r\n"
                        "if not exist \"%QYXPROGRAM%\" goto done\r\n";
    std::string expected = "\"%QYXPROGRAM%\" /wait\r\n";
    for (int i = 0; i < 5; ++i) expected += block;
    expected += ":done\r\nif exist \"%QYXPROGRAM%\" \"%QYXPROGRAM%\" /warning\r\n"
                "del \"C:\\WINDOWS\\Temp\\Qyx0123ABCD\\Uninstall_Qyx.Bat\"";
    EXPECT_EQ(expected, script);
    EXPECT_EQ(kPoison, script[expected.size() + 1]);
    EXPECT_EQ(24u, Lines(script));
    // Refused whole where it does not fit.
    memset(script, kPoison, sizeof script);
    EXPECT_FALSE(ComposeReferencedScript(script, expected.size(), "%QYXPROGRAM%", "%QYXLIST%", "C:\\P%%x",
                                         "C:\\WINDOWS\\Temp\\Qyx0123ABCD\\Uninstall_Qyx.Bat"));
    EXPECT_STREQ("", script);
    EXPECT_EQ(kPoison, script[expected.size()]);
}

// A list that is not the program's plain file is left out: no line names it.
TEST(ScriptTextTest, ReferencedScriptWithoutTheList)
{
    char script[kScriptPieceCapacity * 2 + 8];
    memset(script, kPoison, sizeof script);
    ASSERT_TRUE(ComposeReferencedScript(script, kScriptPieceCapacity * 2, "%QYXPROGRAM%", "", "C:\\P",
                                        "C:\\WINDOWS\\Temp\\Qyx0123ABCD\\Uninstall_Qyx.Bat"));
    std::string block = "del \"%QYXPROGRAM%\"\r\nrd \"C:\\P\"\r\nif not exist \"%QYXPROGRAM%\" goto done\r\n";
    std::string expected = "\"%QYXPROGRAM%\" /wait\r\n";
    for (int i = 0; i < 5; ++i) expected += block;
    expected += ":done\r\nif exist \"%QYXPROGRAM%\" \"%QYXPROGRAM%\" /warning\r\n"
                "del \"C:\\WINDOWS\\Temp\\Qyx0123ABCD\\Uninstall_Qyx.Bat\"";
    EXPECT_EQ(expected, script);
    EXPECT_EQ(kPoison, script[expected.size() + 1]);
}

TEST(ScriptTextTest, EnvironmentHoldsTheSystemsFoldersAndThePathsSorted)
{
    const ScriptEnvironment values = {"C:\\WINDOWS\\system32", "C:\\WINDOWS", "C:\\WINDOWS\\Temp",
                                      "C:\\Program Files\\Bramix \xE9%OS%\\uninstall.exe", "C:\\Program Files\\Bramix \xE9%OS%",
                                      "C:\\WINDOWS\\Temp\\Qyx0123ABCD\\Uninstall_Qyx.Bat", "C:\\WINDOWS\\Temp\\Qyx0123ABCD"};
    std::string expected;
    for (const char* entry : {"COMSPEC=C:\\WINDOWS\\system32\\cmd.exe", "PATH=C:\\WINDOWS\\system32",
                              "PATHEXT=.COM;.EXE;.BAT;.CMD", "QYXFOLDER=C:\\Program Files\\Bramix \xE9%OS%",
                              "QYXLIST=C:\\Program Files\\Bramix \xE9%OS%\\Uninstall.lst",
                              "QYXPROGRAM=C:\\Program Files\\Bramix \xE9%OS%\\uninstall.exe",
                              "QYXSCRIPT=C:\\WINDOWS\\Temp\\Qyx0123ABCD\\Uninstall_Qyx.Bat",
                              "QYXSCRIPTDIR=C:\\WINDOWS\\Temp\\Qyx0123ABCD", "SystemRoot=C:\\WINDOWS",
                              "TEMP=C:\\WINDOWS\\Temp", "TMP=C:\\WINDOWS\\Temp", "windir=C:\\WINDOWS"})
        expected += std::string(entry) + '\0';
    expected += '\0';
    std::vector<char> block(expected.size() + 8, kPoison);
    size_t length = 0;
    ASSERT_TRUE(ComposeScriptEnvironment(block.data(), expected.size(), values, &length));
    EXPECT_EQ(expected, std::string(block.data(), length));
    EXPECT_EQ(kPoison, block[expected.size()]);

    // One byte short, or a value that would end its entry early: no block at all.
    std::fill(block.begin(), block.end(), kPoison);
    EXPECT_FALSE(ComposeScriptEnvironment(block.data(), expected.size() - 1, values, &length));
    EXPECT_EQ(0u, length);
    EXPECT_EQ(std::string(2, '\0'), std::string(block.data(), 2));
    EXPECT_EQ(kPoison, block[expected.size() - 1]);
    ScriptEnvironment broken = values;
    broken.programPath = "C:\\a\nPATH=C:\\evil\\uninstall.exe";
    EXPECT_FALSE(ComposeScriptEnvironment(block.data(), block.size(), broken, &length));
    // A drive root as the program folder names the list in it.
    ScriptEnvironment root = values;
    root.folder = "Q:\\";
    ASSERT_TRUE(ComposeScriptEnvironment(block.data(), block.size(), root, &length));
    EXPECT_NE(std::string::npos, std::string(block.data(), length).find(std::string("\0QYXLIST=Q:\\Uninstall.lst\0")));
}

TEST(ScriptTextTest, VariableCommandCallsTheScriptByItsPathAndRemovesItsFolderAfter)
{
    char command[kScriptCommandCapacity + 8];
    memset(command, kPoison, sizeof command);
    ASSERT_TRUE(ComposeVariableInterpreterCommand(command, kScriptCommandCapacity, "C:\\windows\\system32\\cmd.exe"));
    EXPECT_STREQ("\"C:\\windows\\system32\\cmd.exe\" /d /e:on /v:off /c call \"%QYXSCRIPT%\" & rd /s /q \"%QYXSCRIPTDIR%\"",
                 command);
    EXPECT_EQ(kPoison, command[strlen(command) + 1]);
    std::string interpreter = "C:\\" + std::string(kScriptCommandCapacity - 80, 'i') + "\\cmd.exe";
    ASSERT_TRUE(ComposeVariableInterpreterCommand(command, kScriptCommandCapacity, interpreter.c_str()));
    EXPECT_EQ(kScriptCommandCapacity - 1, strlen(command));
    interpreter = "i" + interpreter;
    memset(command, kPoison, sizeof command);
    EXPECT_FALSE(ComposeVariableInterpreterCommand(command, kScriptCommandCapacity, interpreter.c_str()));
    EXPECT_STREQ("", command);
    EXPECT_EQ(kPoison, command[kScriptCommandCapacity]);
    EXPECT_FALSE(ComposeVariableInterpreterCommand(command, kScriptCommandCapacity, "C:\\a\" & b\\cmd.exe"));
}

TEST(ScriptTextTest, ScriptNamesForEachAttempt)
{
    char name[32];
    memset(name, kPoison, sizeof name);
    ASSERT_TRUE(ScriptFileName(0, name, sizeof name));
    EXPECT_STREQ(SELF_REMOVAL_SCRIPT_NAME, name);
    ASSERT_TRUE(ScriptFileName(1, name, sizeof name));
    EXPECT_STREQ("Uninstall_Qyx1.Bat", name);
    ASSERT_TRUE(ScriptFileName(kScriptNameAttempts - 1, name, sizeof name));
    EXPECT_STREQ("Uninstall_Qyx99.Bat", name);
    EXPECT_FALSE(ScriptFileName(kScriptNameAttempts, name, sizeof name));
    EXPECT_STREQ("", name);
    EXPECT_FALSE(ScriptFileName(-1, name, sizeof name));
    memset(name, kPoison, sizeof name);
    EXPECT_FALSE(ScriptFileName(12, name, 18));  // "Uninstall_Qyx12.Bat" needs 20 bytes
    EXPECT_STREQ("", name);
    EXPECT_EQ(kPoison, name[18]);
}

} // namespace
