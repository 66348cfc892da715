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
