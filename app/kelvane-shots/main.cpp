// Takes the pictures of the program's windows for the README: the real program (its windows and
// views as kelvane makes them) on the simulated devices of the working directory's KVPORTS.CFG.
// Each window is brought into the state to show by its own operations, started from the
// controls a person uses, found by their control names wherever the layout puts them. A picture
// is what the screen shows where the window is, so a window that is not on screen fails the run.
//
//   kelvane-shots GROUP FOLDER   (under an X server such as Xvfb, in a copy of demo/)
//
// GROUP names one run of the program and the pictures it takes (see kGroups); they are written
// into FOLDER. Exit status 0 when every picture of the group was taken, 1 otherwise.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/qt_german.h"
#include "base/qt_platform.h"
#include "base/qt_ui.h"
#include "common/device_opener.h"
#include "program/program.h"
#include "shell/start_view.h"

namespace kv {
namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "kelvane-shots: %s\n", what.c_str());
  std::fflush(stderr);
  std::_Exit(1);
}

// A top-level window of the given object name that is shown and exposed on the screen.
QWidget* OnScreen(const QString& name) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == name && w->isVisible() && w->windowHandle() != nullptr &&
        w->windowHandle()->isExposed()) {
      return w;
    }
  }
  return nullptr;
}

// The message box on screen whose text begins with `start`.
QMessageBox* BoxOnScreen(const QString& start) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(w);
    if (box != nullptr && box->isVisible() && box->text().startsWith(start)) {
      return box;
    }
  }
  return nullptr;
}

template <class Widget>
Widget* Control(const char* window, const char* control) {
  QWidget* shown = OnScreen(QString::fromUtf8(window));
  if (shown == nullptr) {
    Fail(std::string(window) + " is not on screen");
  }
  auto* widget = shown->findChild<Widget*>(QString::fromUtf8(control));
  if (widget == nullptr) {
    Fail(std::string(window) + " has no control " + control);
  }
  return widget;
}

// What a person does, through the view, so that the view runs the logic's operation as it does
// for a person (timers, closing and rendering included).
void Click(const char* window, const char* control) {
  auto* button = Control<QAbstractButton>(window, control);
  if (!button->isEnabled()) {
    Fail(std::string(window) + "." + control + " is switched off");
  }
  button->click();
}

void Type(const char* window, const char* control, const char* text) {
  Control<QLineEdit>(window, control)->setText(QString::fromUtf8(text));
}

// Picks a file in the chooser's list as a click does, then O.K.
void ChooseFile(const char* name) {
  auto* list = Control<QListWidget>("Dateiwahl", "File1");
  const QList<QListWidgetItem*> items = list->findItems(QString::fromUtf8(name), Qt::MatchExactly);
  if (items.isEmpty()) {
    Fail(std::string("the chooser does not list ") + name);
  }
  list->setCurrentItem(items.front());
  emit list->itemClicked(items.front());
  Click("Dateiwahl", "Command1");
}

struct Step {
  std::string what;             // for the failure message
  std::function<bool()> ready;  // polled until true
  std::function<void()> act;    // may run a modal window; started from the event loop
  double timeout = 30;          // seconds
};

// Runs the steps in order: each acts once its condition holds. An action that shows a modal
// window runs in that window's event loop, from which the later steps go on.
class Script {
 public:
  explicit Script(std::vector<Step> steps) : steps_(std::move(steps)) {
    QObject::connect(&tick_, &QTimer::timeout, [this] { Tick(); });
    tick_.start(50);
    since_.start();
  }

 private:
  void Tick() {
    if (next_ >= steps_.size()) {
      return;
    }
    Step& step = steps_[next_];
    if (step.ready && !step.ready()) {
      if (static_cast<double>(since_.elapsed()) / 1000.0 > step.timeout) {
        Fail(step.what + ": not reached within " + std::to_string(static_cast<int>(step.timeout)) +
             " s");
      }
      return;
    }
    ++next_;
    since_.restart();
    QTimer::singleShot(0, step.act);
  }

  std::vector<Step> steps_;
  std::size_t next_ = 0;
  QTimer tick_;
  QElapsedTimer since_;
};

// Writes the screen's content under the given windows (and open menus) into the file.
class Camera {
 public:
  Camera(QtUi& ui, QString folder) : ui_(ui), folder_(std::move(folder)) {}

  // A step that renders the state, lets it be painted, and takes the picture of the windows
  // named (message boxes by the start of their text, prefixed "box:").
  std::vector<Step> Picture(const QString& file, QStringList windows) {
    return {{"render for " + file.toStdString(), nullptr, [this] { ui_.RenderOpenViews(); }},
            {"paint for " + file.toStdString(), Settled(),
             [this, file, windows] { Take(file, windows); }}};
  }

 private:
  std::function<bool()> Settled() {
    auto since = std::make_shared<QElapsedTimer>();
    return [since] {
      if (!since->isValid()) {
        since->start();
      }
      return since->elapsed() >= 500;
    };
  }

  void Take(const QString& file, const QStringList& windows) {
    QRect area;
    for (const QString& name : windows) {
      QWidget* w =
          name.startsWith(QStringLiteral("box:")) ? BoxOnScreen(name.mid(4)) : OnScreen(name);
      if (w == nullptr) {
        Fail(file.toStdString() + ": " + name.toStdString() + " is not on screen");
      }
      area |= w->frameGeometry();
    }
    if (QWidget* popup = QApplication::activePopupWidget()) {
      area |= popup->frameGeometry();
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen->geometry().contains(area)) {
      Fail(file.toStdString() + ": the window lies partly off the screen");
    }
    const QPixmap picture = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    const QString path = folder_ + QLatin1Char('/') + file;
    if (picture.isNull() || !picture.save(path, "PNG")) {
      Fail("cannot write " + path.toStdString());
    }
    std::printf("%s\n", qUtf8Printable(path));
    std::fflush(stdout);
  }

  QtUi& ui_;
  QString folder_;
};

std::function<bool()> Shown(const char* window) {
  return [window] { return OnScreen(QString::fromUtf8(window)) != nullptr; };
}

std::function<bool()> BoxShown(const char* start) {
  return [start] { return BoxOnScreen(QString::fromUtf8(start)) != nullptr; };
}

std::function<void()> PressOk(const char* start) {
  return [start] {
    QMessageBox* box = BoxOnScreen(QString::fromUtf8(start));
    if (box == nullptr) {
      Fail(std::string("no message box \"") + start + "\"");
    }
    box->button(QMessageBox::Ok)->click();
  };
}

bool AtLeast(const ProgressBar& bar, int percent) {
  return bar.maximum > 0 && bar.value * 100 >= percent * bar.maximum;
}

struct Run {
  Program& program;
  StartView& view;
  Camera& camera;

  std::function<void()> Menu(const char* entry) {
    return [this, entry] {
      QAction* action = view.Entry(entry);
      if (action == nullptr || !action->isEnabled()) {
        Fail(std::string("menu entry ") + entry + " missing or switched off");
      }
      action->trigger();
    };
  }
  Step ChoosePort(const char* entry) { return {entry, Shown("Start"), Menu(entry)}; }
};

using Group = std::function<std::vector<Step>(Run&)>;

std::vector<Step> Join(std::vector<std::vector<Step>> parts) {
  std::vector<Step> all;
  for (auto& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

// The main window with its COM menu open after choosing COM3.
std::vector<Step> MainWindow(Run& r) {
  return Join(
      {{r.ChoosePort("MenuCOM3"),
        {"the COM menu", [&r] { return r.program.start.MenuCOM3.caption == "COM3: <"; },
         [&r] { r.view.menuBar()->setActiveAction(r.view.Entry("MenueCOM")); }},
        {"the COM menu open", [] { return QApplication::activePopupWidget() != nullptr; }, [] {}}},
       r.camera.Picture("main-window.png", {"Start"})});
}

// The connection test on COM2, whose KV 2 answers only at 4800 baud, even parity: a picture
// while the search tries another pair, then the report.
std::vector<Step> Connection(Run& r) {
  auto first = std::make_shared<std::string>();
  const Verbindungstest& test = r.program.verbindungstest;
  return Join({{r.ChoosePort("MenuCOM2"),
                {"Verbindungstest", nullptr, r.Menu("MenuVerb")},
                {"the search under way",
                 [&test, first] {
                   if (OnScreen(QStringLiteral("Verbindungstest")) == nullptr ||
                       test.Baudanz.caption.empty()) {
                     return false;
                   }
                   const std::string pair = test.Baudanz.caption + test.Paritaetanz.caption;
                   if (first->empty()) {
                     *first = pair;
                   }
                   return pair != *first;
                 },
                 [] {}}},
               r.camera.Picture("verbindungstest.png", {"Verbindungstest"}),
               {{"the connection report", BoxShown("Verbindung ist hergestellt!"), [] {}}},
               r.camera.Picture("verbindungsbericht.png", {"box:Verbindung ist hergestellt!"}),
               {{"report closed", nullptr, PressOk("Verbindung ist hergestellt!")}}});
}

// The data exchange on COM1: the demo's measuring-point table chosen through the file chooser,
// then a collective query shows the values with their designations.
std::vector<Step> Exchange(Run& r) {
  const Datenaustausch& d = r.program.datenaustausch;
  return Join(
      {{r.ChoosePort("MenuCOM1"),
        {"Datenaustausch", nullptr, r.Menu("MenuDaten")},
        {"the file chooser", Shown("Datenaustausch"), [] { Click("Datenaustausch", "duemstwal"); }},
        {"DEMO.mes listed", Shown("Dateiwahl"),
         [] {
           auto* list = Control<QListWidget>("Dateiwahl", "File1");
           const auto items = list->findItems(QStringLiteral("DEMO.mes"), Qt::MatchExactly);
           if (items.isEmpty()) {
             Fail("the chooser does not list DEMO.mes");
           }
           list->setCurrentItem(items.front());
           emit list->itemClicked(items.front());
         }}},
       r.camera.Picture("dateiwahl.png", {"Dateiwahl"}),
       {{"O.K.", nullptr, [] { Click("Dateiwahl", "Command1"); }},
        {"Sammelabruf",
         [&d] {
           return OnScreen(QStringLiteral("Dateiwahl")) == nullptr && !d.PointNames.empty() &&
                  d.Sammelabruf.enabled;
         },
         [] { Click("Datenaustausch", "Sammelabruf"); }},
        {"the values shown", [&d] { return !d.MewanzShown().empty() && d.Sammelabruf.enabled; },
         [] {}}},
       r.camera.Picture("datenaustausch.png", {"Datenaustausch"})});
}

// The table update on COM1: the three demo tables chosen, a picture a third into the upload.
std::vector<Step> Tables(Run& r) {
  const updatetab& t = r.program.update_tables;
  std::vector<Step> steps{r.ChoosePort("MenuCOM1"),
                          {"Update Tabellen", nullptr, r.Menu("MenuUpTab")}};
  const std::pair<const char*, const char*> tables[] = {
      {"ChMes", "DEMO.mes"}, {"ChPar", "DEMO.par"}, {"ChZuo", "DEMO.zuo"}};
  for (const auto& [box, file] : tables) {
    steps.push_back({box,
                     [] {
                       return OnScreen(QStringLiteral("updatetab")) != nullptr &&
                              OnScreen(QStringLiteral("Dateiwahl")) == nullptr;
                     },
                     [box = box] { Click("updatetab", box); }});
    steps.push_back(
        {std::string("choosing ") + file, Shown("Dateiwahl"), [file = file] { ChooseFile(file); }});
  }
  steps.push_back(
      {"Update Start",
       [&t] { return OnScreen(QStringLiteral("Dateiwahl")) == nullptr && t.TabStart.enabled; },
       [] { Click("updatetab", "TabStart"); }});
  steps.push_back(
      {"a third of the upload", [&t] { return AtLeast(t.Fortschritt, 33); }, [] {}, 120});
  return Join({steps, r.camera.Picture("updatetab.png", {"updatetab"})});
}

// A program update: the warning confirmed, the connection test, the program file chosen, and a
// picture a third into the run.
std::vector<Step> ProgramUpdate(Run& r, const char* port, const char* window, const char* file,
                                const ProgramUpdateWindow& update, const QString& picture) {
  return Join(
      {{r.ChoosePort(port),
        {"Update Programm", nullptr, r.Menu("MenUpPro")},
        {"the programming warning", BoxShown("Wichtiger Hinweis:"), PressOk("Wichtiger Hinweis:")},
        {"Programmdatei wählen", Shown(window), [window] { Click(window, "ChPro"); }},
        {std::string("choosing ") + file, Shown("Dateiwahl"), [file] { ChooseFile(file); }},
        {"Update Start",
         [&update] {
           return OnScreen(QStringLiteral("Dateiwahl")) == nullptr && update.ProStart.enabled;
         },
         [window] { Click(window, "ProStart"); }},
        {"a third of the pages", [&update] { return AtLeast(update.Pages, 33); }, [] {}, 180}},
       r.camera.Picture(picture, {QString::fromUtf8(window)})});
}

// The firmware packer with the demo's fields from KV.CFG; Start packs KV3DEMO.pr3 for the KV III
// update.
std::vector<Step> Packer(Run& r) {
  const FirmwareKV3Verpacken& p = r.program.packer;
  return Join({{{"Firmware KV3 verpacken", Shown("Start"), r.Menu("MenueToolsFirmwareKV3")},
                {"the fields",
                 [&p] {
                   return OnScreen(QStringLiteral("FirmwareKV3Verpacken")) != nullptr &&
                          !p.TextQuelle.text.empty() && !p.TextZiel.text.empty();
                 },
                 [] {}}},
               r.camera.Picture("firmware-kv3-verpacken.png", {"FirmwareKV3Verpacken"}),
               {{"Start", nullptr, [] { Click("FirmwareKV3Verpacken", "CoStart"); }}}});
}

// The power monitor on COM1's KV III: monitoring, then 40 % charge simulated, half a minute in.
std::vector<Step> Power(Run& r) {
  auto since = std::make_shared<QElapsedTimer>();
  const auto after = [since](int seconds) {
    return [since, seconds] { return since->elapsed() >= seconds * 1000; };
  };
  return Join({{r.ChoosePort("MenuCOM1"),
                {"Stromversorgungsmonitor", nullptr, r.Menu("MenuPowerMonitor")},
                {"Start", Shown("PowerMonitor"),
                 [since] {
                   Click("PowerMonitor", "MonitorStart");
                   since->start();
                 }},
                {"Akkuladung simulieren", after(12),
                 [] {
                   Type("PowerMonitor", "TPreset", "40");
                   Click("PowerMonitor", "CPreset");
                 }},
                {"half a minute of values",
                 [since, &r] {
                   return since->elapsed() >= 30000 &&
                          !r.program.power_monitor.BatteryCapacity.text.empty();
                 },
                 [] {}, 60}},
               r.camera.Picture("power-monitor.png", {"PowerMonitor"})});
}

// The modem window on COM4's simulated modem after a measured-value message.
std::vector<Step> ModemMessage(Run& r) {
  const Modem& m = r.program.modem;
  return Join(
      {{r.ChoosePort("MenuCOM4"),
        {"Modem", nullptr, r.Menu("MenuModem")},
        {"the fields", Shown("Modem"),
         [] {
           const std::pair<const char*, const char*> fields[] = {
               {"TAKZ", "012"},      {"TDAT", "181226"}, {"TUHR", "0930"},
               {"TMST", "00001234"}, {"TPAR", "0017"},   {"TMEW", "12.5"}};
           for (const auto& [control, text] : fields) {
             Type("Modem", control, text);
           }
         }},
        {"Messwert -> Modem", [&m] { return m.TMEW.text == "12.5"; },
         [] { Click("Modem", "Command3"); }},
        {"the message sent", [&m] { return !m.datanz.text.empty() && m.Command3.enabled; }, [] {}}},
       r.camera.Picture("modem.png", {"Modem"})});
}

const std::map<std::string, Group>& Groups() {
  static const std::map<std::string, Group> groups{
      {"main", MainWindow},
      {"connection", Connection},
      {"exchange", Exchange},
      {"tables", Tables},
      {"packer", Packer},
      {"update-kv3",
       [](Run& r) {
         return ProgramUpdate(r, "MenuCOM1", "UpdateproKv3", "KV3DEMO.pr3", r.program.update_kv3,
                              QStringLiteral("updatepro-kv3.png"));
       }},
      {"update-kv2",
       [](Run& r) {
         return ProgramUpdate(r, "MenuCOM2", "updatepro", "KV2DEMO.pro", r.program.update_kv2,
                              QStringLiteral("updatepro.png"));
       }},
      {"power", Power},
      {"modem", ModemMessage},
  };
  return groups;
}

}  // namespace
}  // namespace kv

int main(int argc, char** argv) {
  if (argc != 3 || kv::Groups().count(argv[1]) == 0) {
    std::fprintf(stderr, "Usage: kelvane-shots GROUP FOLDER\nGroups:");
    for (const auto& [name, group] : kv::Groups()) {
      std::fprintf(stderr, " %s", name.c_str());
    }
    std::fprintf(stderr, "\n");
    return 2;
  }
  kv::PrepareQtPlatform();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kelvane"));
  kv::InstallGermanQtTranslations(app);
  kv::SteadyClock clock;
  kv::QtUi ui;
  kv::Program program(
      ui, clock, [&clock](const std::string& device) { return kv::OpenDevice(device, clock); });
  program.start.Load();
  kv::StartView view(program.start, ui);
  view.move(0, 0);
  view.show();
  kv::Camera camera(ui, QString::fromUtf8(argv[2]));
  kv::Run run{program, view, camera};
  std::vector<kv::Step> steps = kv::Groups().at(argv[1])(run);
  steps.push_back({"done", nullptr, [] { std::_Exit(0); }});
  kv::Script script(std::move(steps));
  return QApplication::exec();
}
