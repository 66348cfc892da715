#include "link/verbindungstest_view.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>

#include "base/clock.h"
#include "base/timeouts.h"
#include "link/connection_test.h"
#include "link/link_texts.h"
#include "link/port_map.h"
#include "link/qt_comm_control.h"
#include "link/recording_comm.h"
#include "link/routed_comm.h"
#include "shell/start.h"
#include "shell/start_view.h"
#include "sim/sim_device.h"
#include "sim/sim_port.h"
#include "support/event_count.h"
#include "support/fake_clock.h"
#include "support/fake_comm.h"
#include "support/qt_app.h"
#include "support/qt_window_rig.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

QDialog* OpenConnectionTestWindow() {
  return test::OpenDialog(QStringLiteral("Verbindungstest"));
}

using VerbindungstestViewRig = test::WindowRig<Verbindungstest, VerbindungstestView>;
// In virtual time on a port whose opening fails, on screen; nothing waits there.
using FailingPortRig = test::WindowRig<Verbindungstest, VerbindungstestView, test::FakeClock>;

std::unique_ptr<Verbindungstest> OnFailingPort(FailingPortRig& r) {
  auto& due = r.Make<test::FakeComm>(r.clock);
  due.open_failures = 1;
  return std::make_unique<Verbindungstest>(due, r.settings, r.clock, r.ui);
}

QString LabelText(QWidget* window, const char* name) {
  auto* label = window->findChild<QLabel*>(QString::fromUtf8(name));
  return label != nullptr ? label->text() : QStringLiteral("<missing>");
}

TEST(VerbindungstestView, ShowsThePairsWhileSearchingAndClosesItself) {
  VerbindungstestViewRig rig([](VerbindungstestViewRig& r) {
    SimConfig config;
    config.line = LineSettings{2400, 'O', 7, 1};
    return std::make_unique<Verbindungstest>(r.Port("sim:KV3", config), r.settings, r.clock, r.ui);
  });
  Settings& settings = rig.settings;
  settings.ComPort = "2";
  settings.BaudRate = "2400";
  settings.Parity = "E";

  QStringList pairs;
  QString title, heading, baud_label, parity_label, port_label;
  bool heading_larger = false;
  bool forced_close = false;
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    QDialog* open = OpenConnectionTestWindow();
    if (open == nullptr) {
      return;
    }
    title = open->windowTitle();
    heading = LabelText(open, "Label3");
    baud_label = LabelText(open, "Label1");
    parity_label = LabelText(open, "Label2");
    port_label = LabelText(open, "COM");
    const auto* label3 = open->findChild<QLabel*>(QStringLiteral("Label3"));
    const auto* label1 = open->findChild<QLabel*>(QStringLiteral("Label1"));
    heading_larger = label3 != nullptr && label1 != nullptr &&
                     label3->font().pointSizeF() > label1->font().pointSizeF();
    const QString pair =
        LabelText(open, "Baudanz") + QLatin1Char(' ') + LabelText(open, "Paritätanz");
    if (pairs.isEmpty() || pairs.back() != pair) {
      pairs << pair;
    }
  });
  sampler.start(1);
  // Should the window fail to close itself, the test ends instead of hanging.
  QTimer::singleShot(20000, [&] {
    if (QDialog* open = OpenConnectionTestWindow()) {
      forced_close = true;
      open->reject();
    }
  });

  rig.ui.ShowModal(rig.window);
  sampler.stop();

  EXPECT_FALSE(forced_close);
  EXPECT_EQ(OpenConnectionTestWindow(), nullptr);
  EXPECT_EQ(title, QStringLiteral("Verbindung mit Kelvane prüfen"));
  EXPECT_EQ(heading, QStringLiteral("Testparameter"));
  EXPECT_TRUE(heading_larger);
  EXPECT_EQ(baud_label, QStringLiteral("Baudrate:"));
  EXPECT_EQ(parity_label, QStringLiteral("Parität:"));
  EXPECT_EQ(port_label, QStringLiteral("Schnittstelle: COM2"));
  pairs.removeAll(QStringLiteral(" "));  // before the test starts
  EXPECT_EQ(pairs, (QStringList{"2400 gerade", "2400 ungerade"}));
  EXPECT_TRUE(settings.Connected);
  EXPECT_EQ(settings.Parity, "O");
}

// The window sized by its view: caption and texts whole, and only the close box. Looked at while
// it is on screen behind the box of a port that cannot be opened, with the longest pair shown.
TEST(VerbindungstestView, ShowsItsCaptionAndTextsWholeAndOnlyACloseBox) {
  FailingPortRig rig(OnFailingPort);
  Settings& settings = rig.settings;
  settings.ComPort = "4";
  settings.BaudRate = "19200";
  settings.Parity = "O";

  bool looked = false;
  Qt::WindowFlags flags;
  int width = 0;
  QString title;
  std::vector<std::string> cut;
  rig.on_box = [&](QMessageBox& shown) {
    QMessageBox* box = &shown;
    if (QDialog* open = OpenConnectionTestWindow()) {
      looked = true;
      flags = open->windowFlags();
      width = open->width();
      title = open->windowTitle();
      for (QLabel* label : open->findChildren<QLabel*>()) {
        if (label->width() < label->sizeHint().width() ||
            label->height() < label->sizeHint().height()) {
          cut.push_back(label->objectName().toStdString());
        }
      }
    }
    box->accept();
  };
  rig.ui.ShowModal(rig.window);

  ASSERT_TRUE(looked);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(flags & Qt::WindowTitleHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);
  // The caption in a bold title font, with room for the window manager's buttons.
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  const QFontMetrics metrics(font);
  EXPECT_EQ(title, QStringLiteral("Verbindung mit Kelvane prüfen"));
  EXPECT_GT(width, metrics.horizontalAdvance(title) + 2 * metrics.height());
  EXPECT_EQ(cut, std::vector<std::string>{});
}

// A port that cannot be opened: the box appears in front of the pair the test was about to try.
TEST(VerbindungstestView, ThePairIsOnScreenBehindThePortFailureBox) {
  FailingPortRig rig(OnFailingPort);
  Settings& settings = rig.settings;
  settings.ComPort = "7";
  settings.BaudRate = "4800";
  settings.Parity = "O";

  QStringList boxes;
  QString baud, parity;
  rig.on_box = [&](QMessageBox& shown) {
    QMessageBox* box = &shown;
    boxes << box->text();
    if (QDialog* open = OpenConnectionTestWindow()) {
      baud = LabelText(open, "Baudanz");
      parity = LabelText(open, "Paritätanz");
    }
    box->accept();
  };
  rig.ui.ShowModal(rig.window);

  EXPECT_EQ(boxes, QStringList{QStringLiteral("COM7: lässt sich nicht öffnen!")});
  EXPECT_EQ(baud, QStringLiteral("4800"));
  EXPECT_EQ(parity, QStringLiteral("ungerade"));
  EXPECT_FALSE(settings.Connected);
}

// A pseudo-terminal whose other end never answers: what the program meets on a port with nothing
// connected.
class SilentTerminal {
 public:
  SilentTerminal() {
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) == 0) {
      path_ = name;
    }
  }
  ~SilentTerminal() {
    close(master_);
    close(slave_);
  }
  SilentTerminal(const SilentTerminal&) = delete;
  SilentTerminal& operator=(const SilentTerminal&) = delete;
  const std::string& path() const { return path_; }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

// The program as it runs, in real time through the Qt serial port and the modal dialog's own
// event loop: the connection test searches a silent port while the person presses Escape, the
// window's close box, the main window's close box, an access key of the main menu and menu
// commands. The window stays until its nine probes have run, then the not-connected box comes;
// nothing else starts and the program does not end.
TEST(VerbindungstestInTheProgram, StaysOnScreenUntilItsSearchEndsWhateverIsPressed) {
  SilentTerminal terminal;
  ASSERT_FALSE(terminal.path().empty());
  VerbindungstestViewRig rig([&terminal](VerbindungstestViewRig& r) {
    auto& ports = r.Make<PortMap>(r.dir.File("KVPORTS.CFG"));
    ports.Override(4, terminal.path());
    auto& routed = r.Make<RoutedComm>(
        ports, [](const std::string& device) { return std::make_unique<QtCommControl>(device); });
    return std::make_unique<Verbindungstest>(r.Make<test::RecordingComm>(routed), r.settings,
                                             r.clock, r.ui);
  });
  test::RecordingComm& due = rig.Kept<test::RecordingComm>();
  test::TempDir& dir = rig.dir;
  Settings& settings = rig.settings;
  QtUi& ui = rig.ui;
  const std::string config = "\\C\\4\r\n";
  dir.Write("KV.CFG", config);
  StartWindows windows;
  windows.Verbindungstest = &rig.window;
  Start start(settings, ui, windows, dir.File("KV.CFG"));
  start.Load();
  StartView main_window(start, ui);
  main_window.show();

  struct Box {
    QString text;
    double at;
    std::size_t probes;
  };
  std::vector<Box> boxes;
  bool seen_open = false;
  bool vanished_before_box = false;
  bool popup_opened = false;
  bool forced = false;
  int step = 0;
  QElapsedTimer elapsed;
  QTimer person;
  QObject::connect(&person, &QTimer::timeout, [&] {
    const double t = static_cast<double>(elapsed.elapsed()) / 1000.0;
    QDialog* open = OpenConnectionTestWindow();
    if (QApplication::activeModalWidget() != nullptr && test::OpenBox() != nullptr) {
      return;  // the box is the watchdog's to hand over
    }
    seen_open = seen_open || open != nullptr;
    if (seen_open && open == nullptr && boxes.empty()) {
      vanished_before_box = true;
    }
    popup_opened = popup_opened || QApplication::activePopupWidget() != nullptr;
    if (open == nullptr) {
      return;
    }
    if (step == 0 && t >= 1.0) {
      QTest::keyClick(open->windowHandle(), Qt::Key_Escape);
      ++step;
    } else if (step == 1 && t >= 1.5) {
      open->windowHandle()->close();  // the window manager's close box
      ++step;
    } else if (step == 2 && t >= 2.0) {
      main_window.windowHandle()->close();
      ++step;
    } else if (step == 3 && t >= 2.5) {
      // Datei > Ende by its access keys.
      QTest::keyClick(main_window.windowHandle(), Qt::Key_D, Qt::AltModifier);
      QTest::keyClick(main_window.windowHandle(), Qt::Key_E);
      ++step;
    } else if (step == 4 && t >= 3.0) {
      main_window.Entry("MenuVerb")->trigger();
      main_window.Entry("MenuCOM1")->trigger();
      ++step;
    } else if (t >= 20.0) {
      forced = true;
      open->accept();
    }
  });
  rig.on_box = [&](QMessageBox& box) {
    boxes.push_back(
        {box.text(), static_cast<double>(elapsed.elapsed()) / 1000.0, due.openings.size()});
    box.accept();
  };
  person.start(10);
  elapsed.start();
  main_window.Entry("MenuVerb")->trigger();
  // The command runs queued, after the trigger has returned.
  QCoreApplication::sendPostedEvents(&main_window, QEvent::MetaCall);
  person.stop();

  EXPECT_FALSE(forced);
  EXPECT_EQ(step, 5);
  EXPECT_FALSE(vanished_before_box);
  EXPECT_FALSE(popup_opened);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, QtUi::DisplayText(std::string(link_texts::kNotConnected)));
  EXPECT_EQ(boxes[0].probes, 9u);
  EXPECT_GE(boxes[0].at, 9 * timeouts::kProbeAnswer);
  EXPECT_EQ(due.openings.size(), 9u);
  EXPECT_EQ(settings.ComPort, "4");
  EXPECT_FALSE(start.QuitRequested());
  EXPECT_FALSE(start.Busy());
  EXPECT_TRUE(main_window.isVisible());
  EXPECT_EQ(dir.Read("KV.CFG"), config);
}

// Every probe shows its pair; that must not lay the window out again or change its size (each
// would cost a new layout and a repaint of the whole window at every probe), and every pair is
// still shown whole.
TEST(VerbindungstestView, ThePairsOfTheSearchChangeNeitherLayoutNorSize) {
  FailingPortRig rig(OnFailingPort);
  rig.on_box = [](QMessageBox& box) { box.accept(); };
  VerbindungstestView& view = rig.view();
  // The first showing runs the test, which ends at once on the failing port and closes the
  // window; shown again, the window stays and nothing runs in it.
  view.show();
  QElapsedTimer waited;
  waited.start();
  while (view.isVisible() && waited.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  ASSERT_FALSE(view.isVisible());
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  QCoreApplication::processEvents();
  const QSize size = view.size();
  test::EventCount requests(view, QEvent::LayoutRequest);
  auto* baud = view.findChild<QLabel*>(QStringLiteral("Baudanz"));
  auto* parity = view.findChild<QLabel*>(QStringLiteral("Paritätanz"));
  ASSERT_NE(baud, nullptr);
  ASSERT_NE(parity, nullptr);
  for (const LinePair& pair : kSearchList) {
    rig.window.Baudanz.caption = std::string(pair.baud);
    rig.window.Paritaetanz.caption = link_texts::ParityWord(pair.parity);
    view.Render();
    QCoreApplication::processEvents();
    EXPECT_EQ(baud->text().toStdString(), pair.baud);
    EXPECT_GE(baud->contentsRect().width(), baud->fontMetrics().horizontalAdvance(baud->text()))
        << pair.baud;
    EXPECT_GE(parity->contentsRect().width(),
              parity->fontMetrics().horizontalAdvance(parity->text()))
        << parity->text().toStdString();
  }
  EXPECT_EQ(requests.count, 0);
  EXPECT_EQ(view.size(), size);
}

// Screen readers and GUI tests find every label by its German name and its control name.
TEST(VerbindungstestView, EveryLabelCarriesItsNameAndCaption) {
  FailingPortRig rig(OnFailingPort);
  VerbindungstestView& view = rig.view();
  const struct {
    const char* name;
    const char* accessible;
  } labels[] = {{"Label3", "Testparameter"}, {"Label1", "Baudrate:"},    {"Baudanz", "Baudrate:"},
                {"Label2", "Parität:"},      {"Paritätanz", "Parität:"}, {"COM", "Schnittstelle"}};
  for (const auto& l : labels) {
    const auto* label = view.findChild<QLabel*>(QString::fromUtf8(l.name));
    ASSERT_NE(label, nullptr) << l.name;
    EXPECT_EQ(label->accessibleName(), QString::fromUtf8(l.accessible)) << l.name;
    EXPECT_EQ(label->accessibleDescription(), QString::fromUtf8(l.name)) << l.name;
  }
}

// A wait sleeps through to its deadline once the window shows all its logic holds: the view
// tells when a label or the caption has changed since it was last rendered, and only then.
TEST(VerbindungstestView, TellsWhetherItHasAnythingToRender) {
  test::QtApp();
  test::FakeClock clock;
  test::FakeComm due(clock);
  Settings settings;
  QtUi ui;
  Verbindungstest logic(due, settings, clock, ui);
  VerbindungstestView view(logic, ui, nullptr);
  EXPECT_FALSE(view.HasChanges());
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"caption", [&] { logic.Caption += " "; }},
      {"Label3", [&] { logic.Label3.caption += " "; }},
      {"Label1", [&] { logic.Label1.enabled = false; }},
      {"Baudanz", [&] { logic.Baudanz.caption = "4800"; }},
      {"Label2", [&] { logic.Label2.visible = false; }},
      {"Paritätanz", [&] { logic.Paritaetanz.caption = "ungerade"; }},
      {"COM", [&] { logic.COM.caption = "Schnittstelle: COM3"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_TRUE(view.HasChanges());
    view.Render();
    EXPECT_FALSE(view.HasChanges());
  }
}

}  // namespace
}  // namespace kv
