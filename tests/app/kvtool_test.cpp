// kvtool's command line, in this process.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/console_ui.h"
#include "support/in_process_kvtool.h"

namespace kv {
namespace {

// Runs the kvtool command line inside the test process and compares exit status, output, error
// text and the files left behind. A fresh InProcessKvtool stands for one working folder and one
// set of opened ports, and the table tests build one per case so that no case sees what another
// left. Status 0 means done, 2 means wrong use, and 1 here means that a question ended in
// Abbrechen.
TEST(Kvtool, HelpListsTheCommandsInTheirOrder) {
  test::InProcessKvtool kvtool;
  const auto r = kvtool.Run({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // The newline and two blanks tie the match to the start of a listing line, so the same word
  // inside running text does not count.
  const std::size_t probe = r.out.find("\n  probe\n");
  const std::size_t check = r.out.find("\n  check DATEI [--out TABELLE]\n");
  const std::size_t image = r.out.find("\n  image MES PAR ZUO --layout text|kv3 --out ABBILD");
  // These must stop the test: npos is the largest size_t, so a missing image line would still pass
  // the order check below.
  ASSERT_NE(probe, std::string::npos) << r.out;
  ASSERT_NE(check, std::string::npos) << r.out;
  ASSERT_NE(image, std::string::npos) << r.out;
  EXPECT_LT(probe, check);
  EXPECT_LT(check, image);
  EXPECT_FALSE(r.kv_cfg);  // help touches nothing
}

TEST(Kvtool, WrongUseExitsWithTwoAndSaysWhy) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{}, "Aufruf: kvtool [Optionen] BEFEHL"},
      {{"gibtesnicht"}, "kvtool: unbekannter Befehl: gibtesnicht\n"},
      {{"probe", "--port"}, "kvtool: --port braucht einen Wert\n"},
      {{"probe", "jetzt"}, "kvtool probe: keine Argumente erwartet\nAufruf: kvtool probe\n"},
      // An empty port would fall back to KV.CFG's port unasked.
      {{"probe", "--port", ""},
       "kvtool: ungültiger Port \"\": leer (COM1..COM4, ein Gerätepfad oder sim:KV3)\n"},
      {{"probe", "--port="},
       "kvtool: ungültiger Port \"\": leer (COM1..COM4, ein Gerätepfad oder sim:KV3)\n"},
      {{"probe", "--port", "COM0"}, "kvtool: ungültiger Port \"COM0\": keine Portnummer\n"},
      // A simulated device that cannot be made is no busy port: the parser says why.
      {{"probe", "--port", "sim:KV3?silnt=1"},
       "kvtool: ungültiger Port \"sim:KV3?silnt=1\": unbekannte Angabe: silnt\n"},
      {{"probe", "--port", "sim:KV9"},
       "kvtool: ungültiger Port \"sim:KV9\": unbekanntes Modell (KV1, KV2, KV3 oder MODEM): KV9\n"},
      {{"probe", "--port", "sim:KV3?line=1200E"},
       "kvtool: ungültiger Port \"sim:KV3?line=1200E\": ungültige Leitung (etwa 4800E): 1200E\n"},
  };
  for (const Case& c : cases) {
    test::InProcessKvtool kvtool;
    // Only wrong use is tried here, so the answer must come before a port is opened or KV.CFG is
    // written.
    const auto r = kvtool.Run(c.args);
    EXPECT_EQ(r.status, 2) << c.says;
    // The text is searched for, not compared whole, because some cases state just the beginning of
    // what is printed.
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << c.says;
    EXPECT_TRUE(kvtool.opened.empty()) << c.says;
    EXPECT_FALSE(r.kv_cfg) << c.says;
  }
}

TEST(Kvtool, ThePortOptionMayStandAnywhereAndTheLastOneCounts) {
  test::InProcessKvtool kvtool;
  // Both spellings are mixed, one before the command and one after it. If the first counted, the
  // output could not name KV 2.
  const auto r = kvtool.Run({"--port", "sim:KV1?silent=*", "probe", "--port=sim:KV2"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Gerätetyp: KV 2\n"), std::string::npos) << r.out;
}

TEST(Kvtool, RelativeFileNamesAreTakenInTheWorkingFolder) {
  test::InProcessKvtool kvtool;
  const std::string good = KV_TEST_DATA_DIR "/tables/good.mes";
  // The relative run reads this copy and the absolute run the original, so the two tables must be
  // equal byte for byte.
  std::filesystem::copy_file(good, kvtool.dir.File("good.mes"));
  const auto relative = kvtool.Run({"check", "good.mes", "--out", "table.bin"});
  EXPECT_EQ(relative.status, 0) << relative.err;
  EXPECT_EQ(relative.out, "O.K.\n");
  const auto absolute = kvtool.Run({"check", good, "--out", kvtool.dir.File("absolute.bin")});
  EXPECT_EQ(absolute.status, 0) << absolute.err;
  // Two empty reads would also compare equal, so one file is first shown to hold something.
  EXPECT_FALSE(kvtool.dir.Read("table.bin").empty());
  EXPECT_EQ(kvtool.dir.Read("table.bin"), kvtool.dir.Read("absolute.bin"));
}

TEST(Kvtool, AQuestionIsPutToAPersonOnlyAtATerminal) {
  const std::string data = KV_TEST_DATA_DIR "/tables/";
  const std::string box = ConsoleUi::FormatBox(
      "Warnung: Zur Messstellennummer 00004712 wurde keine Zuordnung gefunden!");
  struct Case {
    bool interactive;
    const char* typed;
    bool yes;
    int status;
    std::string err;
  };
  // At a terminal a typed o accepts, while a bare Enter takes the capital A, Abbrechen, and gives
  // status 1. Away from a terminal the typed o has no effect: the answer is Abbrechen unless --yes
  // is given.
  const Case cases[] = {
      {true, "o\n", false, 0, box + "OK oder Abbrechen? [o/A] \n"},
      {true, "\n", false, 1, box + "OK oder Abbrechen? [o/A] \n"},
      {false, "o\n", false, 1, box + "[Abbrechen]\n\n"},
      {false, "", true, 0, box + "[OK]\n\n"},
  };
  for (const Case& c : cases) {
    test::InProcessKvtool kvtool;
    std::vector<std::string> args = {"image",           data + "good.mes",
                                     data + "good.par", data + "zuo_missing_point.zuo",
                                     "--layout",        "text",
                                     "--out",           kvtool.dir.File("text.img")};
    if (c.yes) {
      args.insert(args.begin(), "--yes");
    }
    const auto r = kvtool.Run(args, c.typed, c.interactive);
    EXPECT_EQ(r.status, c.status) << c.typed << r.err;
    EXPECT_EQ(r.err, c.err);
    // An image may exist just when the run succeeded; a declined warning must leave no file.
    EXPECT_EQ(kvtool.dir.Exists("text.img"), c.status == 0);
  }
}

}  // namespace
}  // namespace kv
