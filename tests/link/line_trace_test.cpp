// The line trace's writer: whole lines, flushed in time, cut at its size limit, one message when
// it cannot be written.
#include "link/line_trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/trace_format.h"
#include "support/fake_clock.h"
#include "support/fake_comm.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

TEST(LineTrace, FlushesWholeLinesOnceTheOldestIsHalfASecondOld) {
  test::TempDir dir;
  test::FakeClock clock;
  std::vector<std::string> failures;
  LineTrace trace(dir.File("t"), clock, "kvtool",
                  [&](const std::string& m) { failures.push_back(m); });
  trace.Record(TraceKind::kTx, {}, "S");
  trace.FlushIfDue();
  EXPECT_EQ(dir.Read("t"), "");  // nothing is half a second old yet
  clock.Advance(0.5);
  trace.Record(TraceKind::kRx, {}, "A");
  trace.FlushIfDue();
  EXPECT_EQ(dir.Read("t").substr(dir.Read("t").find('\n') + 1), "0.000000 tx 53\n0.500000 rx 41\n");
  EXPECT_TRUE(failures.empty());
}

TEST(LineTrace, EndsWithCutPastItsLimit) {
  test::TempDir dir;
  test::FakeClock clock;
  int failures = 0;
  {
    LineTrace trace(dir.File("t"), clock, "kvtool", [&](const std::string&) { ++failures; });
    const Bytes block(256, '\xA5');
    while (trace.active()) {
      clock.Advance(0.001);
      trace.Record(TraceKind::kTx, {}, block);
    }
    trace.Record(TraceKind::kTx, {}, block);  // after the cut: nothing more
  }
  const std::string text = dir.Read("t");
  EXPECT_LE(text.size(), LineTrace::kMaxTraceSize);
  EXPECT_GT(text.size(), LineTrace::kMaxTraceSize - 1000);
  std::string why;
  const std::optional<Trace> trace = ParseTrace(text, &why);
  ASSERT_TRUE(trace) << why;
  EXPECT_EQ(trace->events.back().kind, TraceKind::kCut);
  EXPECT_EQ(trace->events[trace->events.size() - 2].kind, TraceKind::kTx);
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace kv
