/*
 * Checks the Qt view of the table update window: captions and accessible names, clicks, the
 * progress display, the layout and repeated showing. MakeUpdatetab wires a window to simulated
 * ports and the answering chooser, and each test builds its rig from it. Some tests click widgets
 * found by name and then read the window or other widgets; others set the window's fields and call
 * Render() to see them arrive on the widgets. The last test shows the window twice through
 * ShowWindow, whose callback works the open dialog and ends by clicking TabEnd.
 */
#include "tables/updatetab_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "base/clock.h"
#include "sim/sim_port.h"
#include "support/qt_app.h"
#include "support/qt_control_states.h"
#include "support/qt_window_rig.h"
#include "tables/updatetab_rig.h"

namespace kv {
namespace {

using test::ChooserStub;
using test::TableData;

// The chooser on screen: it answers from its list as soon as it is shown.
class ChooserStubView final : public QtDialogView {
 public:
  ChooserStubView(ChooserStub& logic, QtUi& ui, QWidget* parent)
      : QtDialogView(logic, ui, parent) {}
  // Nothing to draw, since the answer comes from the stub's list and not from widgets.
  void Render() override {}
};

using UpdatetabViewRig = test::WindowRig<updatetab, UpdatetabView>;

// The window in real time on COM1 to a simulated KV 3, its view made but not shown, the chooser
// on screen answering from the rig's list.
std::unique_ptr<updatetab> MakeUpdatetab(UpdatetabViewRig& r) {
  r.settings.ComPort = "1";
  // Ties the stub chooser to its view, so that a box click in these tests can put the chooser on
  // screen through the same QtUi as the window.
  r.ui.RegisterView<ChooserStub, ChooserStubView>();
  auto& duep = r.Port("sim:KV3");
  auto& verbindungstest = r.Make<Verbindungstest>(r.Port("sim:KV3"), r.settings, r.clock, r.ui);
  auto window =
      std::make_unique<updatetab>(duep, r.settings, r.clock, r.ui, verbindungstest, r.chooser);
  // Called by hand because several tests click or render without ever showing the window.
  window->Load();
  return window;
}

TEST(UpdatetabView, EveryControlCarriesItsNameAndCaption) {
  UpdatetabViewRig rig(MakeUpdatetab);
  EXPECT_EQ(rig.view().windowTitle(), QStringLiteral("Update Tabellen"));
  const struct {
    const char* name;
    const char* caption;
  } controls[] = {
      {"ChMes", "Messstellentabelle"}, {"ChPar", "Parametertabelle"},
      {"ChZuo", "Zuordnungstabelle"},  {"TabStart", "Update Start"},
      {"TabEnd", "Verlassen"},
  };
  for (const auto& c : controls) {
    SCOPED_TRACE(c.name);
    // QAbstractButton is the common base of check boxes and push buttons, so one lookup serves all
    // five controls.
    auto* widget = rig.Find<QAbstractButton>(c.name);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->text(), QString::fromUtf8(c.caption));
    EXPECT_EQ(widget->accessibleName(), QString::fromUtf8(c.caption));
    EXPECT_EQ(widget->accessibleDescription(), QString::fromUtf8(c.name));
  }
  // These three have no fixed caption to compare with, so only a non-empty accessible name is
  // asked for. They are of different widget classes, hence the lookup as plain QWidget.
  for (const char* name : {"Go", "Fortschritt", "FortschrittText"}) {
    SCOPED_TRACE(name);
    QWidget* widget = rig.Find<QWidget>(name);
    ASSERT_NE(widget, nullptr);
    EXPECT_FALSE(widget->accessibleName().isEmpty());
    EXPECT_EQ(widget->accessibleDescription(), QString::fromUtf8(name));
  }
  EXPECT_FALSE(rig.Find<QPushButton>("TabStart")->isEnabled());
  EXPECT_TRUE(rig.Find<QLineEdit>("Go")->isReadOnly());
}

TEST(UpdatetabView, BoxClicksLoadThroughTheChooserAndStartFollows) {
  UpdatetabViewRig rig(MakeUpdatetab);
  // The answers stand in the order of the clicks below, Zuo first; changing one order without the
  // other would hand a box the wrong kind of file.
  rig.chooser.answers = {TableData("good.zuo"), TableData("good.mes"), TableData("good.par")};
  rig.Find<QCheckBox>("ChZuo")->click();
  EXPECT_EQ(rig.Find<QLineEdit>("Go")->text(),
            QStringLiteral("Zuordnungstabelle wird geladen ... O.K.!"));
  rig.Find<QCheckBox>("ChMes")->click();
  rig.Find<QCheckBox>("ChPar")->click();
  EXPECT_EQ(rig.chooser.filters, (std::vector<std::string>{"*.zuo", "*.mes", "*.par"}));
  EXPECT_TRUE(rig.window.ChMes.checked && rig.window.ChPar.checked && rig.window.ChZuo.checked);
  EXPECT_TRUE(rig.Find<QPushButton>("TabStart")->isEnabled());
  // Unticking by hand: no chooser, Start off again.
  rig.Find<QCheckBox>("ChPar")->click();
  EXPECT_FALSE(rig.Find<QCheckBox>("ChPar")->isChecked());
  EXPECT_FALSE(rig.Find<QPushButton>("TabStart")->isEnabled());
  EXPECT_EQ(rig.Find<QLineEdit>("Go")->text(), QString());
  // Still the three choosers from ticking; the untick added none.
  EXPECT_EQ(rig.chooser.filters.size(), 3u);
}

TEST(UpdatetabView, ShowsProgressAndLeaveClosesTheWindow) {
  UpdatetabViewRig rig(MakeUpdatetab);
  // No upload runs here. The fields are filled directly, and the widgets take them over in
  // Render().
  rig.window.Go.text = ">>>>>";
  rig.window.Fortschritt.value = 12;
  // Block 12 of 64 with 3.2 seconds gone and 7.0 left has to come out as "0:03" and "0:07", so the
  // fraction of a second does not show.
  rig.window.Fortschritt.text = UploadProgressText(12, 64, 3.2, 7.0);
  rig.view().Render();
  EXPECT_EQ(rig.Find<QLineEdit>("Go")->text(), QStringLiteral(">>>>>"));
  EXPECT_EQ(rig.Find<QProgressBar>("Fortschritt")->value(), 12);
  EXPECT_EQ(rig.Find<QProgressBar>("Fortschritt")->maximum(), 64);
  EXPECT_EQ(rig.Find<QLabel>("FortschrittText")->text(),
            QString::fromUtf8("12 von 64 Blöcken, 0:03 vergangen, noch etwa 0:07"));
  rig.Find<QPushButton>("TabEnd")->click();
  // The click is judged by the close request it leaves on the window, as the dialog was never
  // shown.
  EXPECT_TRUE(rig.window.CloseRequested());
}

TEST(UpdatetabView, GoSpansBoxesAndButtonsAndHoldsEveryMark) {
  UpdatetabViewRig rig(MakeUpdatetab);
  rig.window.Go.text = std::string(36, '>');
  rig.window.Fortschritt.value = 64;
  // With nullopt there is no estimate of the time left, which fits an upload whose 64 blocks are
  // all done.
  rig.window.Fortschritt.text = UploadProgressText(64, 64, 12.0, std::nullopt);
  rig.view().Render();
  rig.view().show();
  // Geometry is dependable only after the layout has run, so the view is shown and its pending
  // events are handled before anything is measured.
  QApplication::processEvents();
  const QRect go = rig.Find<QLineEdit>("Go")->geometry();
  const QRect box = rig.Find<QCheckBox>("ChMes")->geometry();
  const QRect start = rig.Find<QPushButton>("TabStart")->geometry();
  EXPECT_LE(go.left(), box.left());
  EXPECT_GE(go.right(), start.right());
  QLineEdit* field = rig.Find<QLineEdit>("Go");
  // Keeps 8 pixels of the contents width in reserve, so 36 marks measuring 200 pixels would need a
  // field at least 208 wide inside its frame.
  EXPECT_GE(field->contentsRect().width() - 8,
            field->fontMetrics().horizontalAdvance(QString::fromStdString(rig.window.Go.text)));
  // The bar and its text have their own rows below Go.
  EXPECT_GE(rig.Find<QProgressBar>("Fortschritt")->geometry().top(), go.bottom());
  // The bottom of a QRect is its last row of pixels, so a label starting directly under Go passes
  // as well.
  EXPECT_GE(rig.Find<QLabel>("FortschrittText")->geometry().top(), go.bottom());
}

// Every control of the window as it opens.
const std::vector<test::ControlState> kUpdatetabDesign = {
    {"ChMes", "Messstellentabelle"},
    {"ChPar", "Parametertabelle"},
    {"ChZuo", "Zuordnungstabelle"},
    {"TabStart", "Update Start", false},
    {"TabEnd", "Verlassen"},
    {"Go", ""},
    {"Fortschritt", "0"},
    {"FortschrittText", ""},
};

TEST(UpdatetabView, EachShowingStartsWithNoTableTicked) {
  UpdatetabViewRig rig(MakeUpdatetab);
  // Three answers serve the first showing and the fourth serves the single tick in the second.
  rig.chooser.answers = {TableData("good.mes"), TableData("good.par"), TableData("good.zuo"),
                         TableData("good.mes")};
  // First showing: all three tables loaded, so Start may run.
  bool start_enabled = false;
  // The states are read inside the callback, while the dialog is open, and the TabEnd click comes
  // last because it ends the showing.
  rig.ShowWindow([&](QDialog& open) {
    test::ExpectControlStates(&open, kUpdatetabDesign);
    for (const char* box : {"ChMes", "ChPar", "ChZuo"}) {
      rig.Find<QCheckBox>(box)->click();
    }
    start_enabled = rig.Find<QPushButton>("TabStart")->isEnabled();
    rig.Find<QPushButton>("TabEnd")->click();
  });
  ASSERT_TRUE(start_enabled);
  // Fixes the count at three before the second showing, so that a fourth filter can only come from
  // there.
  ASSERT_EQ(rig.chooser.filters.size(), 3U);

  // Second showing: no box ticked, Start off; a ticked box reads its file anew, and one table
  // does not let Start run on the other two of the last showing.
  QString go;
  // Starts as true, the opposite of the expected result, so the check at the end fails if the
  // callback never runs; start_enabled starts as false for the same reason.
  bool start_after_one = true;
  rig.ShowWindow([&](QDialog& open) {
    // The same design table as in the first showing, so anything left over from that load, such as
    // a tick, an enabled Start or text in Go, would fail here.
    test::ExpectControlStates(&open, kUpdatetabDesign);
    rig.Find<QCheckBox>("ChMes")->click();
    go = rig.Find<QLineEdit>("Go")->text();
    start_after_one = rig.Find<QPushButton>("TabStart")->isEnabled();
    rig.Find<QPushButton>("TabEnd")->click();
  });
  // The second "*.mes" shows that the file was asked for again and not taken from the table
  // already loaded.
  EXPECT_EQ(rig.chooser.filters, (std::vector<std::string>{"*.mes", "*.par", "*.zuo", "*.mes"}));
  EXPECT_EQ(go, QStringLiteral("Messstellentabelle wird geladen ... O.K.!"));
  EXPECT_FALSE(start_after_one);
}

}  // namespace
}  // namespace kv
