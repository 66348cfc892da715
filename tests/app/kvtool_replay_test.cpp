// A trace replayed in process (sim:replay and the replay device behind a port): the program
// meets the device of the trace again, byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/trace_format.h"
#include "sim/sim_port.h"
#include "sim/sim_replay.h"
#include "support/in_process_kvtool.h"
#include "support/recording_peer.h"
#include "update/program_fixtures.h"

namespace kv {
namespace {

// Records a kvtool run against a simulated device into a trace, then runs the same command with
// the replay of that trace as its device. Status, messages and the bytes written by the PC must
// agree. Record and ReplayRig each install their own opener in the tool, so the rig has to be
// built after the recording and before the second run. In both runs a recording peer sits between
// port and device and notes what crosses.
const std::string kData = std::string(KV_TEST_DATA_DIR) + "/tables/";
constexpr const char* kDevice = "/dev/ttyKV";

std::vector<std::string> Upload(const std::string& mes = kData + "good.mes") {
  return {"upload-tables", mes, kData + "good.par", kData + "good.zuo"};
}

// Works on its own copy of the arguments, so a case can be used for the recording and again for
// the replay. An empty trace name leaves --trace out.
std::vector<std::string> WithPort(std::vector<std::string> args, const std::string& port,
                                  const std::string& trace = "") {
  args.insert(args.end(), {"--port", port});
  if (!trace.empty()) {
    args.insert(args.end(), {"--trace", trace});
  }
  return args;
}

// What the PC wrote, with the line it wrote it on.
std::vector<std::string> PcBytes(const std::vector<test::PeerCrossing>& crossings) {
  std::vector<std::string> out;
  for (const test::PeerCrossing& c : crossings) {
    if (c.from_pc) {
      // The line settings are part of the text, so the same bytes sent at another speed or parity
      // count as a difference.
      out.push_back(FormatLineSettings(c.line) + " " + HexBytes(c.bytes));
    }
  }
  return out;
}

// The replay of `trace_file` behind COM1, through a recording peer; reports are collected.
struct ReplayRig {
  // The report callback and the opener both keep a pointer to this object, so it must stay where
  // it was built and live until the last run that opens the port.
  ReplayRig(test::InProcessKvtool& kvtool, const std::string& trace_file)
      : replay(ReplayDevice::ReadTraceFile(trace_file), false, LineSight::kFull,
               [this](const std::string& m) { reports.push_back(m); }),
        peer(replay) {
    // A run can save the line it found in KV.CFG. Without this removal the replay could start on
    // other settings than the recording did, and its first writes would already differ. A file
    // that does not exist is no error here.
    std::filesystem::remove(kvtool.dir.File("KV.CFG"));
    // The device name is ignored. Each opening gets a new port over the same peer, so a program
    // that closes and reopens the port goes on at the place the replay has reached.
    kvtool.opener = [this, &kvtool](const std::string&) -> std::unique_ptr<CommControl> {
      return std::make_unique<SimPort>(peer, kvtool.clock);
    };
  }
  // The order of these members matters: they are built from top to bottom, the callback of replay
  // writes into reports, and peer refers to replay.
  std::vector<std::string> reports;
  ReplayDevice replay;
  test::RecordingPeer peer;
};

// Records `args` against `sim` into dir/t.trace, noting the PC's bytes at the device.
struct Recording {
  test::KvtoolResult result;
  std::vector<std::string> pc_bytes;
  Bytes table_memory;
  Bytes program_memory;
};

// Builds a new device for each call, so no memory or line setting carries over from an earlier
// recording. The name in sim must be a valid one, since the parse result is used without a check.
Recording Record(test::InProcessKvtool& kvtool, const std::string& sim,
                 const std::vector<std::string>& args, const std::string& trace = "t.trace") {
  SimDevice device(*ParseSimName(sim));
  test::RecordingPeer peer(device);
  kvtool.opener = [&](const std::string&) -> std::unique_ptr<CommControl> {
    return std::make_unique<SimPort>(peer, kvtool.clock);
  };
  Recording out;
  out.result = kvtool.Run(WithPort(args, kDevice, trace));
  out.pc_bytes = PcBytes(peer.crossings);
  // Both memories are copied out because the device ends with this function.
  out.table_memory = device.table_memory();
  out.program_memory = device.program_memory();
  return out;
}

TEST(KvtoolReplay, AGoodProcedureSucceedsAgainWithTheSameBytes) {
  const Bytes kv3 = test::WriteProgramFile(test::WithKv3Checksum(test::PatternPages(256, 7)));
  const struct {
    const char* what;
    const char* sim;
    std::vector<std::string> args;
    const char* success;
  } cases[] = {
      {"table upload", "sim:KV3?line=4800O", Upload(), "Tabellenupdate erfolgreich abgeschlossen!"},
      {"KV III update",
       "sim:KV3",
       {"update-program", "fw.pr3", "--yes"},
       "Programmupdate erfolgreich abgeschlossen!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::InProcessKvtool kvtool;
    kvtool.dir.Write("fw.pr3", kv3);
    const Recording original = Record(kvtool, c.sim, c.args);
    // A failed recording would make the comparison with its replay meaningless, so the case stops
    // here.
    ASSERT_EQ(original.result.status, 0) << original.result.err;

    ReplayRig rig(kvtool, kvtool.dir.File("t.trace"));
    const test::KvtoolResult again = kvtool.Run(WithPort(c.args, kDevice));
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.err.find(c.success), std::string::npos) << again.err;
    // The text after << is evaluated only when the check fails, and then the list has a first
    // element.
    EXPECT_TRUE(rig.reports.empty()) << rig.reports.front();
    // The trace must be used up to its end: a run that stopped early could otherwise pass with a
    // matching beginning.
    EXPECT_TRUE(rig.replay.Finished()) << rig.replay.Waiting();
    // The replay took the very bytes the device took, so a device would hold the same memory.
    EXPECT_EQ(PcBytes(rig.peer.crossings), original.pc_bytes);
    EXPECT_EQ(again.err, original.result.err);
  }
  // And that memory is what was uploaded.
  test::InProcessKvtool kvtool;
  // The replay holds no memory to look at, so the content is checked on a recorded upload. The
  // image command builds the same three tables without a device, and the two results must be
  // identical.
  const Recording upload = Record(kvtool, "sim:KV3", Upload());
  const test::KvtoolResult image =
      kvtool.Run({"image", kData + "good.mes", kData + "good.par", kData + "good.zuo", "--layout",
                  "kv3", "--out", kvtool.dir.File("kv3.img")});
  ASSERT_EQ(image.status, 0);
  EXPECT_EQ(upload.table_memory, kvtool.dir.Read("kv3.img"));
}

TEST(KvtoolReplay, AFailureGivesTheSameMessageAgain) {
  const struct {
    const char* what;
    const char* sim;
    const char* message;
  } cases[] = {
      // The blocks before the table's first go through; that one (step 20) does not.
      {"a refused block", "sim:KV3?refuse=20", "Abbruch der Programmierung(4)"},
      {"a silent device", "sim:KV3?silent=*", "Verbindung"},
      {"a dropped line", "sim:KV3?drop=20", "Abbruch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::InProcessKvtool kvtool;
    const Recording original = Record(kvtool, c.sim, Upload());
    // The run has to fail, and with the expected message, before it is worth asking whether the
    // replay fails in the same way.
    ASSERT_NE(original.result.status, 0);
    ASSERT_NE(original.result.err.find(c.message), std::string::npos) << original.result.err;

    ReplayRig rig(kvtool, kvtool.dir.File("t.trace"));
    const test::KvtoolResult again = kvtool.Run(WithPort(Upload(), kDevice));
    EXPECT_EQ(again.status, original.result.status);
    EXPECT_EQ(again.err, original.result.err);
    EXPECT_TRUE(rig.reports.empty()) << rig.reports.front();
    // Even a broken-off procedure must send the same bytes on the same line settings up to the
    // point where it ends.
    EXPECT_EQ(PcBytes(rig.peer.crossings), original.pc_bytes);
  }
}

TEST(KvtoolReplay, AChangedTableFileShowsTheFirstDifferingWrite) {
  test::InProcessKvtool kvtool;
  // The two recordings use different file names, so the second does not overwrite the first.
  ASSERT_EQ(Record(kvtool, "sim:KV3", Upload(), "good.trace").result.status, 0);
  std::string mes;
  {
    std::ifstream in(kData + "good.mes", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    mes = s.str();
  }
  const std::size_t tank = mes.find("\"Tank\"");
  ASSERT_NE(tank, std::string::npos);
  // The searched text is six characters with its quotes and so is the new one. The file keeps its
  // length, and a single letter changes from k to x.
  mes.replace(tank, 6, "\"Tanx\"");
  kvtool.dir.Write("changed.mes", mes);
  const std::vector<std::string> changed = Upload(kvtool.dir.File("changed.mes"));
  std::filesystem::remove(kvtool.dir.File("KV.CFG"));  // both start alike
  ASSERT_EQ(Record(kvtool, "sim:KV3", changed, "changed.trace").result.status, 0);

  // Where the two recordings part: the first write that differs, and its first differing byte.
  const Trace good = *ParseTrace(kvtool.dir.Read("good.trace"));
  const Trace other = *ParseTrace(kvtool.dir.Read("changed.trace"));
  // The writes of both in order (reads may be split differently); the first pair that differs.
  std::vector<std::size_t> good_tx;
  std::vector<std::size_t> other_tx;
  for (std::size_t i = 0; i < good.events.size(); ++i) {
    if (good.events[i].kind == TraceKind::kTx) {
      good_tx.push_back(i);
    }
  }
  for (std::size_t i = 0; i < other.events.size(); ++i) {
    if (other.events[i].kind == TraceKind::kTx) {
      other_tx.push_back(i);
    }
  }
  std::size_t pair = 0;
  // Stops at the first pair of writes that differ or at the end of the shorter list. The two
  // checks after it rule out the second, so the indexes below are valid.
  while (pair < good_tx.size() && pair < other_tx.size() &&
         good.events[good_tx[pair]].bytes == other.events[other_tx[pair]].bytes) {
    ++pair;
  }
  ASSERT_LT(pair, good_tx.size());
  ASSERT_LT(pair, other_tx.size());
  const std::size_t event = good_tx[pair];
  const Bytes& got = other.events[other_tx[pair]].bytes;
  const Bytes& expected = good.events[event].bytes;
  std::size_t at = 0;
  // Needs no bound as long as the two writes differ within their common length, which fits a
  // change of one letter for another.
  while (expected[at] == got[at]) {
    ++at;
  }
  char time[32];
  std::snprintf(time, sizeof time, "%.3f", good.events[event].time);
  // The report counts events from 1 while event is an index from 0, and it gives the time with
  // three decimals.
  const std::string start =
      "Abweichung bei Ereignis " + std::to_string(event + 1) + " (" + time + " s): erwartet tx ";

  ReplayRig rig(kvtool, kvtool.dir.File("good.trace"));
  const test::KvtoolResult again = kvtool.Run(WithPort(changed, kDevice));
  EXPECT_NE(again.status, 0);
  // The deviation is reported once, even though the program may go on writing after it.
  ASSERT_EQ(rig.reports.size(), 1u);
  const std::string& report = rig.reports.front();
  EXPECT_EQ(report.substr(0, start.size()), start) << report;
  // The report shows a window from four bytes before the difference to one byte after it, or from
  // the very start when the difference lies within the first eight bytes. With at = 10 the window
  // begins at 6 and covers bytes 6 to 11; with at = 5 it covers bytes 0 to 6.
  const std::size_t begin = at < 8 ? 0 : at - 4;
  const std::string window = HexBytes(expected.substr(begin, at + 2 - begin));
  const std::string window_got = HexBytes(got.substr(begin, at + 2 - begin));
  // The three escaped bytes are an ellipsis in UTF-8, standing for the bytes cut off behind the
  // window.
  EXPECT_NE(report.find(window + " \xE2\x80\xA6, erhalten tx "), std::string::npos) << report;
  // An ellipsis stands in front only when the window does not begin at the first byte of the
  // write.
  EXPECT_NE(
      report.find("erhalten tx " + std::string(begin > 0 ? "\xE2\x80\xA6 " : "") + window_got),
      std::string::npos)
      << report;
  // Nothing is answered after the difference.
  EXPECT_FALSE(rig.replay.NextBurstTime());
}

TEST(KvtoolReplay, SimReplayNamesThePortOfTheTrace) {
  test::InProcessKvtool kvtool;
  // The configured line already matches the simulated device, so the query can start at 9600 with
  // odd parity.
  kvtool.dir.Write("KV.CFG", "\\C\\1\r\n\\B\\9600\r\n\\P\\O\r\n");
  const Recording original = Record(kvtool, "sim:KV3?line=9600O", {"query", "P"});
  ASSERT_EQ(original.result.status, 0) << original.result.err;
  const std::string name = "sim:replay?file=" + kvtool.dir.File("t.trace");
  const test::KvtoolResult again = kvtool.Run(WithPort({"query", "P"}, name));
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, original.result.out);
  // With fast, every answer comes at once after the write it answers.
  const test::KvtoolResult fast = kvtool.Run(WithPort({"query", "P"}, name + "&fast"));
  EXPECT_EQ(fast.status, 0) << fast.err;
  EXPECT_EQ(fast.out, original.result.out);
  // The output must be the same with fast, and only the waiting between write and answer gets
  // shorter.
  EXPECT_LT(fast.seconds, again.seconds);

  const struct {
    const char* name;
    const char* problem;
  } bad[] = {
      {"sim:replay", "verlangt ?file=DATEI"},
      {"sim:replay?fast", "verlangt ?file=DATEI"},
      {"sim:replay?file=x&slow", "unbekannte Angabe für sim:replay"},
  };
  for (const auto& b : bad) {
    const test::KvtoolResult r = kvtool.Run({"query", "P", "--port", b.name});
    // A faulty replay name on the command line counts as wrong use and gives 2, not the 1 of a
    // failed exchange.
    EXPECT_EQ(r.status, 2) << b.name;
    EXPECT_NE(r.err.find(b.problem), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace kv
