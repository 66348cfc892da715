// kvtool's check and image commands on the table fixtures, run in process; two cases run the
// built binary: whether stdin is a terminal and what lands in the working folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/console_ui.h"
#include "base/file_io.h"
#include "support/in_process_kvtool.h"
#include "table_fixtures.h"

#if !defined(_WIN32)
#include <sys/wait.h>

namespace kv {
namespace {

const std::string kData = KV_TEST_DATA_DIR "/tables/";

// The starting exit code of -1 lies outside the 0 to 255 a finished process can return, so a run
// without a result matches no expected code.
struct ToolRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Makes one shell word of the text. Nothing can be escaped inside single quotes, so a quote in the
// text closes the word, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

// Reads a whole file without changing its line ends. A file that cannot be opened gives an empty
// string, so tests that expect no output file ask Exists instead.
std::string Slurp(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

// Offers two ways to run the tool in the same folder, so a test can prepare files for either and
// inspect the results alike. Googletest builds a new fixture for each test, so no test sees the
// variables of another.
class KvtoolTablesTest : public ::testing::Test {
 protected:
  // Runs kvtool in process in a folder of its own (no KV.CFG there), stdin no terminal.
  ToolRun Kvtool(const std::vector<std::string>& args) {
    const test::KvtoolResult result = kvtool.Run(args);
    return {result.status, result.out, result.err};
  }

  // Runs the built kvtool in the same folder, with stdin from /dev/null.
  ToolRun KvtoolBinary(const std::vector<std::string>& args) {
    // The change of folder lets relative file names in the arguments resolve there, and && keeps
    // the tool from running elsewhere if it fails.
    std::string command =
        "cd " + Quoted(dir.path().string()) + " && " + Quoted(KV_BINARY_DIR "/app/kvtool/kvtool");
    for (const std::string& arg : args) {
      command += " " + Quoted(arg);
    }
    // The shell creates both capture files in the folder before the tool starts, so they show up
    // in any listing of it.
    command +=
        " >" + Quoted(dir.File("stdout")) + " 2>" + Quoted(dir.File("stderr")) + " </dev/null";
    // The result is a wait status, not the exit code, and has to be unpacked first. Anything but a
    // normal exit becomes -1.
    const int status = std::system(command.c_str());
    ToolRun run;
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = Slurp(dir.File("stdout"));
    run.err = Slurp(dir.File("stderr"));
    return run;
  }

  bool Exists(const std::string& name) const { return std::filesystem::exists(dir.File(name)); }

  test::InProcessKvtool kvtool;
  // Refers to the folder inside kvtool and must stay declared after it, because members are
  // initialised in order of declaration.
  test::TempDir& dir = kvtool.dir;
};

// Expected boxes come from the console's own formatter, so these tests pin the text of a message
// and not how its box is drawn.
std::string Box(const std::string& text) {
  return ConsoleUi::FormatBox(text);
}

TEST_F(KvtoolTablesTest, CheckAcceptsTheGoodFilesAndWritesTheirTables) {
  struct Case {
    const char* file;
    const Bytes& table;
  };
  const Case cases[] = {{"good.mes", test::GoodMesTable()},
                        {"good.par", test::GoodParTable()},
                        {"good.zuo", test::GoodZuoTable()}};
  for (const Case& c : cases) {
    // All three rounds write to the same name, so the later ones also show that an existing table
    // is replaced.
    const ToolRun run = Kvtool({"check", kData + c.file, "--out", dir.File("table.bin")});
    EXPECT_EQ(run.exit_code, 0) << c.file << run.err;
    EXPECT_EQ(run.out, "O.K.\n") << c.file;
    EXPECT_EQ(run.err, "") << c.file;
    EXPECT_EQ(Slurp(dir.File("table.bin")), c.table) << c.file;
  }
}

TEST_F(KvtoolTablesTest, CheckTellsTheKindByTheExtensionInAnyCase) {
  std::filesystem::copy_file(kData + "good.par", dir.File("GOOD.PAR"));
  // The relative name resolves in the fixture's folder, where the copy lies. Without --out the
  // file is only checked, which is why no table may appear.
  const ToolRun run = Kvtool({"check", "GOOD.PAR"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "O.K.\n");
  EXPECT_FALSE(Exists("table.bin"));
}

TEST_F(KvtoolTablesTest, CheckReportsTheFirstErrorOfEachFaultyFile) {
  struct Case {
    const char* file;
    int line;
    std::string detail;
    std::string line_text;
  };
  // The two range cases use the first number past the limit: 1024 after 1023, and 15728640 after
  // 15728639. An empty line_text stands for a report that quotes no line.
  const Case cases[] = {
      {"mes_missing_end.mes", 7, ", Steuerzeichen /A/ oder /E/ erwartet!", ""},
      {"mes_unframed.mes", 2,
       ", Tabellenstand muss (direkt) auf /S/ folgen und mit \" eingerahmt sein!", "/S/ \"V1\""},
      {"mes_bad_difference.mes", 4,
       ", Differenz muss aus 4 Ziffern mit - oder Blank als Vorzeichen bestehen!",
       "/N/\"00004711\" /D/\"+0123\" /M/\"-0050\" /T/\"Tank\""},
      {"mes_bad_char.mes", 4, ", $ nicht erlaubt!",
       "/N/\"00004711\" /D/\" 0100\" /M/\"-0050\" /T/\"10$\""},
      {"par_number_range.par", 1, ", Parameternummer muss aus 4 Ziffern bestehen (0000...1023!",
       "/P/\"1024\" /T/\"Druck\" /M/\"bar\""},
      {"par_short_unit.par", 1, ", Maßeinheit muss aus genau 3 Zeichen bestehen!",
       "/P/\"0017\" /T/\"Druck\" /M/\"ba\""},
      {"zuo_number_range.zuo", 1,
       ", Messstellennummer muss aus 8 Ziffern mit bestehen (00000000...15728639!",
       "/N/\"15728640\" /P/\"0017\""},
      {"zuo_trailing_comma.zuo", 1,
       ", Parameterliste muss aus Blöcken mit 4 Ziffern (0000...1023) bestehen, die durch Komma "
       "getrennt sein müssen!",
       "/N/\"00004711\" /P/\"0017,\""},
  };
  for (const Case& c : cases) {
    const ToolRun run = Kvtool({"check", kData + c.file, "--out", dir.File("table.bin")});
    EXPECT_EQ(run.exit_code, 1) << c.file;
    EXPECT_EQ(run.out, "") << c.file;
    // The console shows the two CRs and the line's CR as line breaks.
    const std::string line_text = c.line_text.empty() ? "" : c.line_text + "\r";
    EXPECT_EQ(run.err, Box(test::LineReport(c.line, c.detail, line_text))) << c.file;
    // Asking for an output does not create it when the check fails; a leftover file here could
    // pass for a valid table.
    EXPECT_FALSE(Exists("table.bin")) << c.file;
  }
}

TEST_F(KvtoolTablesTest, CheckReportsAFileThatCannotBeRead) {
  const std::string path = dir.File("fehlt.mes");
  const ToolRun run = Kvtool({"check", path});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, Box("Fehler beim Lesen der Datei: " + path + "!"));
}

TEST_F(KvtoolTablesTest, AReadErrorOrAnEndlessFileIsAReadErrorNotAParseError) {
  // The process's own memory read from address 0 fails with EIO; /dev/zero never ends.
  std::filesystem::create_symlink("/proc/self/mem", dir.File("mem.mes"));
  // Reading this to its end would never return, so the test finishes only if the tool gives up on
  // its own. The expected message names the link as given, not its target.
  std::filesystem::create_symlink("/dev/zero", dir.File("zero.par"));
  for (const char* name : {"mem.mes", "zero.par"}) {
    const std::string path = dir.File(name);
    const ToolRun run = Kvtool({"check", path});
    EXPECT_EQ(run.exit_code, 1) << name;
    EXPECT_EQ(run.err, Box("Fehler beim Lesen der Datei: " + path + "!")) << name;
  }
}

TEST_F(KvtoolTablesTest, UsageErrorsExitWithTwo) {
  // In order: no file, two files for check, an unknown extension, --out without a value, an
  // unknown option, image without --out, an unknown layout, and image with one table missing.
  const std::vector<std::vector<std::string>> calls = {
      {"check"},
      {"check", kData + "good.mes", kData + "good.par"},
      {"check", kData + "good.txt"},
      {"check", kData + "good.mes", "--out"},
      {"check", kData + "good.mes", "--fast"},
      {"image", kData + "good.mes", kData + "good.par", kData + "good.zuo", "--layout", "text"},
      {"image", kData + "good.mes", kData + "good.par", kData + "good.zuo", "--layout", "kv2",
       "--out", "x.img"},
      {"image", kData + "good.mes", kData + "good.par", "--layout", "text", "--out", "x.img"},
  };
  for (const auto& call : calls) {
    const ToolRun run = Kvtool(call);
    // Exit code 2 keeps a wrong call apart from 1, which the other tests expect for refused or
    // unreadable input.
    EXPECT_EQ(run.exit_code, 2) << call.back();
    EXPECT_NE(run.err.find("Aufruf: kvtool"), std::string::npos) << call.back();
  }
  EXPECT_FALSE(Exists("x.img"));
}

TEST_F(KvtoolTablesTest, ImageWritesBothLayoutsOfTheGoodSetByteForByte) {
  const std::vector<std::string> files = {kData + "good.mes", kData + "good.par",
                                          kData + "good.zuo"};
  std::vector<std::string> text_call = {"image"};
  text_call.insert(text_call.end(), files.begin(), files.end());
  // The copy has to be taken before the text options are added, or the second call would carry
  // both layouts.
  std::vector<std::string> kv3_call = text_call;
  text_call.insert(text_call.end(),
                   {"--layout", "text", "--out", "text.img", "--linked", "linked.bin"});
  // This call joins options and values with "=", the other passes them as separate arguments, so
  // both spellings are covered.
  kv3_call.insert(kv3_call.end(), {"--layout=kv3", "--out=kv3.img"});

  const ToolRun text = Kvtool(text_call);
  EXPECT_EQ(text.exit_code, 0) << text.err;
  EXPECT_EQ(text.err, "");
  // The last argument is 1 for the text layout and 2 for KV3, the same values the device's
  // checksum starts from in the update line rig.
  EXPECT_EQ(Slurp(dir.File("text.img")), test::SealedImage(test::GoodTextContent(), 1));
  EXPECT_EQ(Slurp(dir.File("linked.bin")), test::GoodLinkedTable());

  const ToolRun kv3 = Kvtool(kv3_call);
  EXPECT_EQ(kv3.exit_code, 0) << kv3.err;
  EXPECT_EQ(Slurp(dir.File("kv3.img")), test::SealedImage(test::GoodKv3Content(), 2));
}

TEST_F(KvtoolTablesTest, AMissingAssignmentIsAskedAndCancelledWithoutYes) {
  const std::string warning =
      "Warnung: Zur Messstellennummer 00004712 wurde keine Zuordnung gefunden!";
  const std::vector<std::string> call = {"image",
                                         kData + "good.mes",
                                         kData + "good.par",
                                         kData + "zuo_missing_point.zuo",
                                         "--layout",
                                         "text",
                                         "--out",
                                         "text.img"};
  // With stdin from /dev/null nobody can answer the question, so it must count as Cancel: exit
  // code 1 and no image.
  const ToolRun cancelled = KvtoolBinary(call);
  EXPECT_EQ(cancelled.exit_code, 1);
  EXPECT_EQ(cancelled.err, Box(warning) + "[Abbrechen]\n\n");
  EXPECT_FALSE(Exists("text.img"));

  std::vector<std::string> with_yes = call;
  // The option goes in front of the command and moves every later argument up by one. The layout
  // value is therefore at index 6 and the output name at 8 when they are replaced below.
  with_yes.insert(with_yes.begin(), "--yes");
  const ToolRun accepted = Kvtool(with_yes);
  EXPECT_EQ(accepted.exit_code, 0) << accepted.err;
  EXPECT_EQ(accepted.err, Box(warning) + "[OK]\n\n");
  const Bytes image = Slurp(dir.File("text.img"));
  ASSERT_EQ(image.size(), 16384u);
  // The point is linked with an empty list: its 0 is followed directly by its 255.
  EXPECT_NE(image.find(Bytes("00004712-0001 9999") + test::B({92}) + "l" + test::B({31}) + "C " +
                       test::B({0, 255})),
            Bytes::npos);

  with_yes[6] = "kv3";
  with_yes[8] = "kv3.img";
  const ToolRun kv3 = Kvtool(with_yes);
  // Agreeing to the warning is enough for the text layout only. A KV3 image needs at least one
  // parameter for each point, so the build stops after the accepted question.
  EXPECT_EQ(kv3.exit_code, 1);
  EXPECT_EQ(kv3.err, Box(warning) + "[OK]\n\n" +
                         Box("Abbruch: Die Tabellen lassen sich nicht im KV3-Format aufbauen!\r\n"
                             "Die Messstelle 00004712 hat keine Parameter."));
  EXPECT_FALSE(Exists("kv3.img"));
}

TEST_F(KvtoolTablesTest, AnOfficeWithoutPointsGivesNoKv3Image) {
  const std::vector<std::string> files = {kData + "mes_empty_office.mes", kData + "good.par",
                                          kData + "good.zuo"};
  std::vector<std::string> kv3 = {"image"};
  kv3.insert(kv3.end(), files.begin(), files.end());
  std::vector<std::string> text = kv3;
  kv3.insert(kv3.end(), {"--layout", "kv3", "--out", "kv3.img"});
  text.insert(text.end(), {"--layout", "text", "--out", "text.img"});

  // The same three files are refused for KV3 and accepted for text, so the office without points
  // is a limit of the layout and not an error in the table.
  const ToolRun refused = Kvtool(kv3);
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.err, Box("Abbruch: Die Tabellen lassen sich nicht im KV3-Format aufbauen!\r\n"
                             "Zum Amt 001 gibt es keine Messstellen."));
  EXPECT_FALSE(Exists("kv3.img"));

  const ToolRun written = Kvtool(text);
  EXPECT_EQ(written.exit_code, 0) << written.err;
  EXPECT_EQ(Slurp(dir.File("text.img")).size(), 16384u);
}

TEST_F(KvtoolTablesTest, AnUndefinedParameterStopsBeforeTheLinking) {
  const ToolRun run =
      Kvtool({"image", kData + "good.mes", kData + "good.par",
              kData + "zuo_undefined_parameter.zuo", "--layout", "text", "--out", "text.img"});
  EXPECT_EQ(run.exit_code, 1);
  // The error output is this one box and nothing else, so no question about a missing assignment
  // came before it.
  EXPECT_EQ(run.err, Box("Abbruch: Die Parameternummer 0099 wird in der Zuordnungstabelle "
                         "verwendet, ist in der Parameterliste aber nicht definiert!"));
  EXPECT_FALSE(Exists("text.img"));
}

TEST_F(KvtoolTablesTest, MoreThan1000PointsAreRefusedBeforeAnyWarning) {
  const test::GeneratedTables t = test::GenerateTables(1, 1001, "V1");
  WriteFileAtomically(dir.File("big.mes"), t.mes_text);
  WriteFileAtomically(dir.File("big.par"), t.par_text);
  // Only one of the 1001 points has an assignment, so linking would warn about the others, and
  // --yes would let it carry on. The single box expected below shows that the count is checked
  // first.
  WriteFileAtomically(dir.File("one.zuo"), "/N/\"00000000\" /P/\"0001\"\r\n/E/\r\n");
  const ToolRun run = Kvtool(
      {"--yes", "image", "big.mes", "big.par", "one.zuo", "--layout", "text", "--out", "text.img"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, Box("Abbruch: Die Messstellentabelle enthält 1001 Messstellen, eine "
                         "Kelvane kann höchstens 1000 aufnehmen!"));
  EXPECT_FALSE(Exists("text.img"));
}

TEST_F(KvtoolTablesTest, AnImageWhoseSecondOutputFailsWritesNothing) {
  // The temporary stream is closed at the end of this statement, so the old content is on disk
  // before the tool runs. It must survive, because the two outputs are written together or not at
  // all.
  std::ofstream(dir.File("img.bin"), std::ios::binary) << "old image";
  // The binary, for the message with the name as given and what its working folder holds.
  const ToolRun run =
      KvtoolBinary({"image", kData + "good.mes", kData + "good.par", kData + "good.zuo", "--layout",
                    "text", "--out", "img.bin", "--linked", "nodir/l.bin"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, Box("Datei lässt sich nicht schreiben: nodir/l.bin"));
  EXPECT_EQ(Slurp(dir.File("img.bin")), "old image");
  std::vector<std::string> names;
  // Lists the whole folder to show that no temporary file stays behind. Only the old image and the
  // two files of the shell's redirection may be there.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  // A directory is listed in no particular order, so the names are sorted before the comparison.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"img.bin", "stderr", "stdout"}));
}

TEST_F(KvtoolTablesTest, AFailedWriteIsReported) {
  // The folder "fehlt" is never created, so the table has nowhere to go.
  const std::string target = dir.File("fehlt") + "/table.bin";
  const ToolRun run = Kvtool({"check", kData + "good.mes", "--out", target});
  EXPECT_EQ(run.exit_code, 1);
  // The input itself is valid, yet "O.K." must not be printed when its table could not be written.
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, Box("Datei lässt sich nicht schreiben: " + target));
}

}  // namespace
}  // namespace kv

#endif  // !_WIN32
