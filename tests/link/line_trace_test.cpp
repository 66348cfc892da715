// The line trace's writer: whole lines, flushed in time, cut at its size limit, one message when
// it cannot be written.
#include "link/line_trace.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>

#include <string>
#include <vector>

#include "base/qt_ui.h"
#include "base/trace_format.h"
#include "support/fake_clock.h"
#include "support/fake_comm.h"
#include "support/file_size_limit.h"
#include "support/qt_app.h"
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

// The program's way: one message box that does not wait, so the procedure that met the failure
// goes on at once.
TEST(LineTrace, TheProgramShowsOneBoxThatDoesNotWait) {
  test::QtApp();
  QtUi ui;
  test::FakeClock clock;
  LineTrace trace("/dev/full", clock, "kelvane", [&ui](const std::string& m) { ui.Notice(m); });
  trace.Record(TraceKind::kTx, {}, "S");
  trace.Flush();  // returns: nobody had to press OK
  trace.Record(TraceKind::kTx, {}, "K");
  trace.Flush();
  std::vector<QMessageBox*> boxes;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible()) {
      boxes.push_back(box);
    }
  }
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]->windowTitle(), QStringLiteral("Kelvane"));
  EXPECT_EQ(boxes[0]->text().toStdString(),
            "Leitungsmitschnitt beendet: Datei lässt sich nicht öffnen: /dev/full");
  EXPECT_FALSE(boxes[0]->isModal());
  boxes[0]->close();
}

}  // namespace
}  // namespace kv
