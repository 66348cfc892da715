// kvtool modem in process, in virtual time, against the simulated modem.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/fake_comm.h"
#include "support/in_process_kvtool.h"
#include "support/run_program.h"
#include "support/sim_program.h"

namespace kv {
namespace {

// Runs the modem commands clock, value and dtr and compares the printed traffic, the exit status
// and the units the modem received. Most tests use an in-process kvtool on a sim:MODEM port, whose
// parameters after "?" make the modem refuse, stay silent, delay or fail to open. The simulated
// device is then fetched through DeviceFor with the same port text that was given to --port. One
// test puts its own opener in place of the simulator to get a port without DTR, and the last one
// runs the built program over a pseudo-terminal.
const char* const kNotAccepted = "Achtung: Modem hat Daten nicht angenommen!";

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(KvtoolModem, ClockMessageGoesOutAndTheTrafficIsPrinted) {
  test::InProcessKvtool kvtool;
  const auto r = kvtool.Run({"modem", "clock", "--akz", "012", "--date", "181226", "--time", "0930",
                             "--port", "sim:MODEM"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "PC -> Modem  S\nPC <- Modem  A\nPC -> Modem  *012 181226 0930<CR>\n"
            "PC <- Modem  A\n");
  const SimDevice& modem = kvtool.devices.DeviceFor("sim:MODEM");
  // The modem got two units, the opening S and then the message, each answered with A. The message
  // ends in a real carriage return, which the printed traffic spells <CR>.
  EXPECT_EQ(modem.units(), (std::vector<Bytes>{"S", "*012 181226 0930\r"}));
  // The command has let go of the port by the time it returns.
  EXPECT_FALSE(modem.attached());
}

TEST(KvtoolModem, ValueMessageIsNormalisedAsInTheWindow) {
  test::InProcessKvtool kvtool;
  // The value is padded on its way out: "12.5" is sent with four blanks between it and 0017 and
  // one behind it.
  const auto r = kvtool.Run({"modem", "value", "--mst", "00001234", "--par", "0017", "--mew",
                             "12.5", "--port", "sim:MODEM"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(kvtool.devices.DeviceFor("sim:MODEM").units(),
            (std::vector<Bytes>{"S", "#00001234: 0017    12.5 \r"}));
  EXPECT_TRUE(Has(r.out, "PC -> Modem  #00001234: 0017    12.5 <CR>\n")) << r.out;
}

TEST(KvtoolModem, ChecksStopsAndWarningsAndAnswersGiveTheExitCode) {
  // units separates the outcomes that the status alone does not. A check that stops the command
  // leaves 0, a normal exchange has 2, S and the message, and a refused message also has 2. The N
  // answer keeps the count at 2 as well, so kvtool waits for the A and does not send the message
  // again.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> says;  // on the error stream
    int units;                      // what the modem received
  } const cases[] = {
      {"warning, then sent",
       {"value", "--mst", "16777216", "--par", "0017", "--bew", "x", "--mew", "-12.5 ", "--port",
        "sim:MODEM"},
       0,
       {"Warnung: Wertebereichsüberschreitung MST-Nr. (00000000...16777215)!",
        "Warnung: Falsches Bewertungszeichen"},
       2},
      {"stop: nothing sent",
       {"clock", "--akz", "12", "--date", "181226", "--time", "0930", "--port", "sim:MODEM"},
       1,
       {"Das Feld AKZ muss drei Ziffern enthalten!"},
       0},
      {"an empty value is refused",
       {"value", "--mst", "00001234", "--par", "0017", "--mew", "", "--port", "sim:MODEM"},
       1,
       {"Das Feld Messwert muss ein Vorzeichen und 4 Ziffern enthalten"},
       0},
      {"10000 is refused",
       {"value", "--mst", "00001234", "--par", "0017", "--mew", "10000", "--port", "sim:MODEM"},
       1,
       {"Das Feld Messwert muss ein Vorzeichen und 4 Ziffern enthalten"},
       0},
      {"refused with R",
       {"clock", "--akz", "012", "--date", "181226", "--time", "0930", "--port",
        "sim:MODEM?refuse=2"},
       1,
       {kNotAccepted},
       2},
      {"silent modem",
       {"clock", "--akz", "012", "--date", "181226", "--time", "0930", "--port",
        "sim:MODEM?silent=*"},
       1,
       {"Modem antwortet nicht oder falsch: Prozedur abgebrochen!", kNotAccepted},
       4},
      {"N, then A",
       {"clock", "--akz", "012", "--date", "181226", "--time", "0930", "--port",
        "sim:MODEM?wait=2:1"},
       0,
       {},
       2},
      {"the port cannot be opened",
       {"clock", "--akz", "012", "--date", "181226", "--time", "0930", "--port",
        "sim:MODEM?openfail=1"},
       1,
       {"COM1: lässt sich nicht öffnen!"},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::InProcessKvtool kvtool;
    std::vector<std::string> args = {"modem"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = kvtool.Run(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    for (const std::string& text : c.says) {
      // Each text has to occur somewhere on the error stream; further output there does not fail
      // the case.
      EXPECT_TRUE(Has(r.err, text)) << r.err;
    }
    // The port text is the key of the simulated device, so --port and its value must stay at the
    // end of every row.
    EXPECT_EQ(kvtool.devices.DeviceFor(args.back()).units().size(),
              static_cast<std::size_t>(c.units));
  }
}

TEST(KvtoolModem, DtrShowsTheModemsTextAndSendsNoCharacter) {
  test::InProcessKvtool kvtool;
  const auto r = kvtool.Run({"modem", "dtr", "--port", "sim:MODEM"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "PC <- Modem  RLX-Modem 2400<CR>\nPC <- Modem  Leitung frei<CR>\n"
            "PC <- Modem  BEREIT<CR>\n");
  EXPECT_TRUE(kvtool.devices.DeviceFor("sim:MODEM").units().empty());
  // The pulse's second and the second of silence after the text.
  EXPECT_GE(r.seconds, 2.0);
}

TEST(KvtoolModem, DtrWithoutAnAnswerOrWithoutTheLineFails) {
  // Two failures that must be told apart: here the port opens but its device sends no text, below
  // the port cannot switch the line at all.
  test::InProcessKvtool silent;
  const auto quiet = silent.Run({"modem", "dtr", "--port", "sim:KV3"});
  EXPECT_EQ(quiet.status, 1);
  EXPECT_TRUE(Has(quiet.err, "nichts gesendet")) << quiet.err;

  test::InProcessKvtool kvtool;
  std::vector<std::string> written;
  int openings = 0;
  // Takes the place of the simulator for this kvtool. The lambdas write to locals of the test,
  // which live until after Run.
  kvtool.opener = [&](const std::string&) {
    auto comm = std::make_unique<test::FakeComm>(kvtool.clock);
    comm->fail_dtr = true;
    // Records whatever kvtool writes, so that the test can show that no byte went out once DTR had
    // failed.
    comm->peer = [&written](test::FakeComm&, const std::string& bytes) {
      written.push_back(bytes);
    };
    ++openings;
    // Converted to the base type here because the lambda's return type is deduced, and the opener
    // has to return a CommControl pointer.
    return std::unique_ptr<CommControl>(std::move(comm));
  };
  const auto r = kvtool.Run({"modem", "dtr", "--port", "/dev/ohne-dtr"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.err, "DTR lässt sich an dieser Schnittstelle nicht schalten")) << r.err;
  // A line that cannot be switched must not be reported as a modem that sent nothing.
  EXPECT_FALSE(Has(r.err, "nichts gesendet")) << r.err;
  // One opening: the failure does not lead to a second try.
  EXPECT_EQ(openings, 1);
  EXPECT_TRUE(written.empty());
}

TEST(KvtoolModem, WrongUseExitsWithTwoAndOpensNothing) {
  // In order: no action, an unknown action, clock without --time, value without --mew, an option
  // that dtr does not have, and a surplus positional.
  const std::vector<std::vector<std::string>> cases = {
      {"modem"},
      {"modem", "frobnicate"},
      {"modem", "clock", "--akz", "012", "--date", "181226"},
      {"modem", "value", "--mst", "00001234", "--par", "0017"},
      {"modem", "dtr", "--akz", "012"},
      {"modem", "clock", "--akz", "012", "--date", "181226", "--time", "0930", "extra"},
  };
  for (const auto& args : cases) {
    test::InProcessKvtool kvtool;
    std::vector<std::string> with_port = args;
    // A usable port is added to every row, so the wrong use is the only reason to stop, and an
    // empty list of opened ports means something.
    with_port.insert(with_port.end(), {"--port", "sim:MODEM"});
    const auto r = kvtool.Run(with_port);
    EXPECT_EQ(r.status, 2) << args.back();
    EXPECT_TRUE(Has(r.err, "Aufruf: kvtool modem")) << r.err;
    EXPECT_TRUE(kvtool.opened.empty()) << args.back();
  }
}

#if !defined(_WIN32)
// The built kvtool through the real serial port: a pseudo-terminal has no DTR line.
TEST(KvtoolModemBinary, ClockOverAPtyWorksAndDtrIsRefused) {
  // Must stay in scope until both runs of kvtool are over, since path is the terminal of this
  // simulator.
  test::SimProgram sim({"MODEM"});
  const std::string path = sim.TerminalPath();
  // Stops here without a device path; the checks below would otherwise fail for a reason that has
  // nothing to do with kvtool.
  ASSERT_EQ(path.rfind("/dev/", 0), 0u) << path;
  test::TempDir dir;
  const std::string kvtool = KV_BINARY_DIR "/app/kvtool/kvtool";
  const auto clock = test::RunProgram(
      kvtool,
      {"modem", "clock", "--akz", "012", "--date", "181226", "--time", "0930", "--port", path},
      dir.path().string());
  EXPECT_EQ(clock.status, 0) << clock.err;
  EXPECT_TRUE(Has(clock.out, "PC <- Modem  A\n")) << clock.out;
  const auto dtr = test::RunProgram(kvtool, {"modem", "dtr", "--port", path}, dir.path().string());
  EXPECT_EQ(dtr.status, 1);
  EXPECT_TRUE(Has(dtr.err, "DTR lässt sich an dieser Schnittstelle nicht schalten")) << dtr.err;
}
#endif

}  // namespace
}  // namespace kv
