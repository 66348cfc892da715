// kvtool --trace: every byte of a procedure in the trace, exactly as it crossed the line.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/trace_format.h"
#include "base/version.h"
#include "sim/sim_port.h"
#include "support/file_size_limit.h"
#include "support/in_process_kvtool.h"
#include "support/recording_peer.h"
#include "update/program_fixtures.h"

namespace kv {
namespace {

// Checks kvtool's line trace against an independent witness: a recording peer between the
// simulated port and the device notes the bytes, line settings and DTR changes itself. RunTraced
// wires this up, runs one command and returns both accounts, which TraceCrossings and
// PeerCrossings bring into the same text form for comparison. The later tests cover port errors,
// an old file being replaced, and places where the trace cannot be written; there an untraced run
// of the same upload is the yardstick.
const std::string kData = std::string(KV_TEST_DATA_DIR) + "/tables/";
// No such device is needed: the opener set in RunTraced answers this name with a simulated port.
constexpr const char* kDevice = "/dev/ttyKV";

// Holds two accounts of one run: trace is what kvtool wrote, crossings and dtr are what the peer
// saw. If the file does not parse, trace stays empty and the failure is already noted.
struct TracedRun {
  test::KvtoolResult result;
  Trace trace;
  std::vector<test::PeerCrossing> crossings;
  std::vector<bool> dtr;
};

// Runs kvtool with --trace on COM1, which leads to the device `sim` through a recording peer.
TracedRun RunTraced(test::InProcessKvtool& kvtool, const std::string& sim,
                    std::vector<std::string> args, const std::string& trace_name = "t.trace") {
  std::optional<SimConfig> config = ParseSimName(sim);
  EXPECT_TRUE(config) << sim;
  SimDevice device(*config);
  test::RecordingPeer peer(device);
  // The opener refers to peer, a local of RunTraced, so it is good for this one run. A further Run
  // on the same kvtool needs an opener of its own.
  kvtool.opener = [&](const std::string& name) -> std::unique_ptr<CommControl> {
    EXPECT_EQ(name, kDevice);
    // A reopened port is a new SimPort on the same peer. Device state and the record therefore
    // outlast the closing and opening of a switch-over.
    return std::make_unique<SimPort>(peer, kvtool.clock);
  };
  // The options go in front of the command. Naming the port here makes the run pass through the
  // opener above.
  args.insert(args.begin(), {"--trace", trace_name, "--port", kDevice});
  TracedRun run;
  run.result = kvtool.Run(args);
  std::string why;
  std::optional<Trace> trace = ParseTrace(kvtool.dir.Read(trace_name), &why);
  EXPECT_TRUE(trace) << why;
  if (trace) {
    run.trace = std::move(*trace);
  }
  // The peer ends with this function, so its records are copied out.
  run.crossings = peer.crossings;
  run.dtr = peer.dtr;
  return run;
}

// The bytes of the trace with the line in force, in the form the peer noted them.
std::vector<std::string> TraceCrossings(const Trace& trace) {
  std::vector<std::string> out;
  // Bytes that come before any line event keep the question mark, which cannot match a real
  // setting and so shows up in the comparison.
  std::string line = "?";
  for (const TraceEvent& e : trace.events) {
    if (e.kind == TraceKind::kLine) {
      const auto parsed = ParseLineSettings(e.text);
      // Parsing and formatting again gives the setting the same spelling as on the peer's side. A
      // text that does not parse stays visible as "bad".
      line = parsed ? FormatLineSettings(*parsed) : "bad " + e.text;
    } else if (e.kind == TraceKind::kTx || e.kind == TraceKind::kRx) {
      // One entry per event, for example "tx ", then the line in force, then " 53".
      out.push_back(std::string(e.kind == TraceKind::kTx ? "tx " : "rx ") + line + " " +
                    HexBytes(e.bytes));
    }
  }
  return out;
}

// Here the line comes from each crossing itself, not from a preceding event. A trace that notes a
// change of line too late or not at all therefore differs from this list.
std::vector<std::string> PeerCrossings(const std::vector<test::PeerCrossing>& crossings) {
  std::vector<std::string> out;
  for (const test::PeerCrossing& c : crossings) {
    out.push_back(std::string(c.from_pc ? "tx " : "rx ") + FormatLineSettings(c.line) + " " +
                  HexBytes(c.bytes));
  }
  return out;
}

TEST(KvtoolTrace, HoldsEveryByteOfEachProcedureWithItsLine) {
  // The KV III file needs a valid checksum in its pages; the KV II pattern is written as it is.
  const Bytes kv3 = test::WriteProgramFile(test::WithKv3Checksum(test::PatternPages(256, 7)));
  const Bytes kv2 = test::WriteProgramFile(test::PatternPages(128, 9));
  const struct {
    const char* what;
    const char* sim;
    std::vector<std::string> args;
  } cases[] = {
      {"connection test", "sim:KV3?line=4800O", {"probe"}},
      {"query", "sim:KV3?line=9600O", {"query", "P"}},
      {"table upload with switch-over",
       "sim:KV3?line=2400E",
       {"upload-tables", kData + "good.mes", kData + "good.par", kData + "good.zuo"}},
      {"KV II update", "sim:KV2", {"update-program", "fw.pro", "--yes"}},
      {"KV III update", "sim:KV3", {"update-program", "fw.pr3", "--yes"}},
      {"power monitor", "sim:KV3?line=9600O", {"power", "--count", "3"}},
      {"modem message",
       "sim:MODEM",
       {"modem", "clock", "--akz", "012", "--date", "181226", "--time", "0930"}},
      {"modem DTR pulse", "sim:MODEM", {"modem", "dtr"}},
  };
  for (const auto& c : cases) {
    // Adds the case's name to any failure inside the loop body.
    SCOPED_TRACE(c.what);
    test::InProcessKvtool kvtool;
    kvtool.dir.Write("KV.CFG", "\\C\\1\r\n\\B\\9600\r\n\\P\\O\r\n");
    kvtool.dir.Write("fw.pr3", kv3);
    kvtool.dir.Write("fw.pro", kv2);
    const TracedRun run = RunTraced(kvtool, c.sim, c.args);
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    // The header's time is a fixed one, so it can be compared exactly, while the version comes
    // from the program's own constant.
    EXPECT_EQ(run.trace.header,
              std::string("# kelvane-trace 1 kvtool ") + kProgramVersion + " 2026-12-18T12:00:00");
    // Two empty lists would also be equal, so the run must first be shown to have moved bytes.
    ASSERT_FALSE(run.crossings.empty());
    // Vector equality covers order and grouping too: one trace event must match one crossing, with
    // the same direction, line and bytes.
    EXPECT_EQ(TraceCrossings(run.trace), PeerCrossings(run.crossings));

    // Every opening names the port and device and states its line at once; every one is closed.
    int open = 0;
    double last = 0.0;
    std::vector<bool> dtr;
    for (std::size_t i = 0; i < run.trace.events.size(); ++i) {
      const TraceEvent& e = run.trace.events[i];
      // Times may repeat but never run backwards, also across a reopened port.
      EXPECT_GE(e.time, last) << i;
      last = e.time;
      if (e.kind == TraceKind::kOpen) {
        EXPECT_EQ(e.text, std::string("COM1 ") + kDevice);
        // Guards the look at the next event, since an opening as the last event would read past
        // the end.
        ASSERT_LT(i + 1, run.trace.events.size());
        EXPECT_EQ(run.trace.events[i + 1].kind, TraceKind::kLine);
        ++open;
      } else if (e.kind == TraceKind::kClose) {
        --open;
      } else if (e.kind == TraceKind::kDtr) {
        dtr.push_back(e.text == "1");
      } else {
        // Tx, rx and line events come here as well and pass; just an error event fails, as these
        // procedures are meant to run undisturbed.
        EXPECT_NE(e.kind, TraceKind::kError) << e.text;
      }
      // The count would reach 2 if a port were opened before the last was closed, and -1 on a
      // close without an opening.
      EXPECT_TRUE(open == 0 || open == 1) << i;
    }
    EXPECT_EQ(open, 0);
    // Checked for all cases, so a DTR change missing from either account is found even where no
    // pulse is asked for.
    EXPECT_EQ(dtr, run.dtr);
  }
}

TEST(KvtoolTrace, TheDtrPulseIsInTheTrace) {
  test::InProcessKvtool kvtool;
  const TracedRun run = RunTraced(kvtool, "sim:MODEM", {"modem", "dtr"});
  // The pulse is off and then on again; the peer's false and true must appear as 0 and 1 in the
  // trace.
  EXPECT_EQ(run.dtr, (std::vector<bool>{false, true}));
  std::vector<std::string> texts;
  for (const TraceEvent& e : run.trace.events) {
    if (e.kind == TraceKind::kDtr) {
      texts.push_back(e.text);
    }
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"0", "1"}));
}

TEST(KvtoolTrace, PortErrorsAreTracedWithTheirText) {
  test::InProcessKvtool kvtool;
  kvtool.dir.Write("KV.CFG", "\\C\\1\r\n\\B\\9600\r\n\\P\\E\r\n");
  // The line drops at the call of the query: the write of the request fails.
  const TracedRun run = RunTraced(kvtool, "sim:KV3?drop=2", {"query", "P"});
  EXPECT_NE(run.result.status, 0);
  bool found = false;
  for (const TraceEvent& e : run.trace.events) {
    // One matching event is enough, but its text must be exact.
    found = found || (e.kind == TraceKind::kError &&
                      e.text == "Simulierte Kelvane: Verbindung unterbrochen");
  }
  EXPECT_TRUE(found) << kvtool.dir.Read("t.trace");
}

TEST(KvtoolTrace, ANewTraceReplacesTheOldFile) {
  test::InProcessKvtool kvtool;
  // The old content is far longer than the few lines of a probe. Writing over it without cutting
  // the file would leave a tail of x.
  kvtool.dir.Write("t.trace", std::string(100000, 'x'));
  const TracedRun run = RunTraced(kvtool, "sim:KV3", {"probe"});
  EXPECT_EQ(run.result.status, 0);
  EXPECT_EQ(kvtool.dir.Read("t.trace").find("xxx"), std::string::npos);
}

// A trace that cannot be written leaves the procedure as it is and says so once.
TEST(KvtoolTrace, AnUnwritableTraceChangesNothingButOneMessage) {
  const struct {
    const char* what;
    const char* file;
  } cases[] = {
      {"a place nobody may write (even root)", "/proc/kelvane-test.trace"},
      {"a folder that is not there", "/nonexistent-kv/t.trace"},
      {"a full disk", "/dev/full"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::InProcessKvtool kvtool;
    // The second tool runs the same upload untraced, and its results are the measure for
    // everything except the one message.
    test::InProcessKvtool untraced;
    const std::vector<std::string> upload = {"upload-tables",    kData + "good.mes",
                                             kData + "good.par", kData + "good.zuo",
                                             "--port",           "sim:KV3"};
    std::vector<std::string> args = upload;
    args.insert(args.begin(), {"--trace", c.file});
    const test::KvtoolResult r = kvtool.Run(args);
    const test::KvtoolResult plain = untraced.Run(upload);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, plain.out);
    // Tracing must not cost procedure time, not even when it fails.
    EXPECT_EQ(r.seconds, plain.seconds);
    EXPECT_EQ(kvtool.devices.DeviceFor("sim:KV3").table_memory(),
              untraced.devices.DeviceFor("sim:KV3").table_memory());
    // The text stops before the verb because the failures differ: /dev/full can be opened and
    // fails on writing, a missing folder fails on opening.
    const std::string message = "kvtool: Leitungsmitschnitt beendet: Datei lässt sich nicht ";
    const std::size_t at = r.err.find(message);
    ASSERT_NE(at, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(message, at + 1), std::string::npos) << r.err;
    // Apart from that line the error stream is the untraced one.
    const std::size_t end = r.err.find('\n', at);
    // Cuts from the message through its newline; what is left must equal the untraced stream.
    EXPECT_EQ(r.err.substr(0, at) + r.err.substr(end + 1), plain.err);
  }
}

// A disk that fills up in the middle of the upload: the trace keeps its whole lines up to there.
TEST(KvtoolTrace, ADiskFullInTheMiddleKeepsTheWholeLinesAndTheUpload) {
  test::InProcessKvtool kvtool;
  test::InProcessKvtool untraced;
  const std::vector<std::string> upload = {"upload-tables",    kData + "good.mes",
                                           kData + "good.par", kData + "good.zuo",
                                           "--port",           "sim:KV3"};
  std::vector<std::string> args = upload;
  args.insert(args.begin(), {"--trace", "t.trace"});
  // Declared outside the block so that the size limit is lifted before the untraced run and the
  // checks.
  test::KvtoolResult r;
  {
    // Enough for the connection test's lines; the blocks do not fit.
    const test::FileSizeLimit full(4000);
    r = kvtool.Run(args);
  }
  const test::KvtoolResult plain = untraced.Run(upload);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(kvtool.devices.DeviceFor("sim:KV3").table_memory(),
            untraced.devices.DeviceFor("sim:KV3").table_memory());
  const std::string message =
      "kvtool: Leitungsmitschnitt beendet: Datei lässt sich nicht "
      "schreiben: " +
      kvtool.dir.File("t.trace") + "\n";
  const std::size_t at = r.err.find(message);
  ASSERT_NE(at, std::string::npos) << r.err;
  // The message includes its newline, so taking out its length removes exactly one line.
  EXPECT_EQ(r.err.substr(0, at) + r.err.substr(at + message.size()), plain.err);
  const std::string text = kvtool.dir.Read("t.trace");
  ASSERT_FALSE(text.empty());
  // The limit may fall inside a line. The closing newline shows that no partial line was left, and
  // the parse below that the rest is still a trace.
  EXPECT_EQ(text.back(), '\n');
  std::string why;
  const std::optional<Trace> trace = ParseTrace(text, &why);
  ASSERT_TRUE(trace) << why;
  // A header alone would parse too, but some events must have been kept.
  EXPECT_FALSE(trace->events.empty());
}

// A missing value and an empty one are both wrong use, whether the option stands after the command
// or before it.
TEST(KvtoolTrace, TraceNeedsAFileName) {
  test::InProcessKvtool kvtool;
  EXPECT_EQ(kvtool.Run({"probe", "--trace"}).status, 2);
  EXPECT_EQ(kvtool.Run({"--trace=", "probe"}).status, 2);
}

}  // namespace
}  // namespace kv
