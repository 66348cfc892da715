// The line trace's writer: whole lines, flushed in time, cut at its size limit, one message when
// it cannot be written.
#include "link/line_trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/trace_format.h"
#include "support/fake_clock.h"
#include "support/fake_comm.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

TEST(LineTrace, AFullDiskStopsTheTraceWithOneMessageAndThePortGoesOn) {
  test::TempDir dir;
  test::FakeClock clock;
  std::vector<std::string> failures;
  LineTrace trace(dir.File("t"), clock, "kvtool",
                  [&](const std::string& m) { failures.push_back(m); });
  auto owned = std::make_unique<test::FakeComm>(clock);
  test::FakeComm& fake = *owned;
  TracingComm port(std::move(owned), "/dev/x", trace);
  port.Open();
  port.Write("S");
  port.Close();  // flushes: this still fits
  const std::string before = dir.Read("t");
  {
    const test::FileSizeLimit full(static_cast<rlim_t>(before.size()) + 100);
    port.Open();
    port.Write(Bytes(200, 'K'));
    port.Close();  // the flush fails here
    port.Open();
    port.Write("A");
    port.Close();
  }
  EXPECT_FALSE(trace.active());
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0],
            "Leitungsmitschnitt beendet: Datei lässt sich nicht schreiben: " + dir.File("t"));
  // The procedure's bytes all went out; the file keeps the whole lines written before.
  EXPECT_EQ(fake.Writes(), (std::vector<std::string>{"S", Bytes(200, 'K'), "A"}));
  EXPECT_EQ(dir.Read("t"), before);
}

TEST(LineTrace, ADeviceOrAMissingFolderIsRefusedAtTheStart) {
  for (const char* path : {"/dev/full", "/nonexistent-kv/t"}) {
    test::FakeClock clock;
    std::vector<std::string> failures;
    LineTrace trace(path, clock, "kvtool", [&](const std::string& m) { failures.push_back(m); });
    EXPECT_FALSE(trace.active()) << path;
    trace.Record(TraceKind::kTx, {}, "S");
    trace.Flush();
    EXPECT_EQ(failures.size(), 1u) << path;
  }
}

}  // namespace
}  // namespace kv
