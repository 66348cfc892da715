#pragma once
// One window under test with everything it is given in the program: a clock, the Ui, the
// settings, simulated devices by name with ports of its own to them, a file chooser that answers
// from a list and a folder of its own. Off screen (View void) the window runs in virtual time on
// the recording Ui; with a view (support/qt_window_rig.h) it runs in real time on the Qt Ui,
// with a watchdog that fails the test at the first message box it did not ask for.
//
// The rig is made with the window's maker, which takes what it needs from the rig:
//
//   test::WindowRig<Modem> rig([](auto& r) {
//     return std::make_unique<Modem>(r.Port("sim:MODEM"), r.settings, r.clock, r.ui);
//   });
//   rig.window.Command2Click();
//   EXPECT_EQ(rig.device().units().size(), 2u);

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "base/settings.h"
#include "link/comm_control.h"
#include "sim/sim_port.h"
#include "support/chooser_stub.h"
#include "support/fake_clock.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

namespace kv::test {

// The clock and Ui of a rig with this view; the on-screen ones are in support/qt_window_rig.h.
template <class View>
struct RigKind;
template <>
struct RigKind<void> {
  using Clock = FakeClock;
  using Ui = RecordingUi;
};

// What a rig adds for its view; off screen nothing.
template <class Logic, class View, class ClockT>
class RigScreen;
template <class Logic, class ClockT>
class RigScreen<Logic, void, ClockT> {
 protected:
  template <class UiT>
  void AttachScreen(Logic&, UiT&) {}
  void DetachScreen() {}
};

template <class UiT, class ClockT>
UiT MakeRigUi(ClockT& clock) {
  if constexpr (std::is_constructible_v<UiT, ClockT&>) {
    return UiT(clock);
  } else {
    return UiT();
  }
}

template <class Logic, class View = void, class ClockT = typename RigKind<View>::Clock>
class WindowRig : public RigScreen<Logic, View, ClockT> {
 public:
  using UiType = typename RigKind<View>::Ui;
  using Maker = std::function<std::unique_ptr<Logic>(WindowRig&)>;

  explicit WindowRig(const Maker& make) : made_(make(*this)), window(*made_) {
    this->AttachScreen(window, ui);
  }
  ~WindowRig() { this->DetachScreen(); }
  WindowRig(const WindowRig&) = delete;
  WindowRig& operator=(const WindowRig&) = delete;

  // A closed port of the rig's own to the simulated device of that "sim:" name; every port to
  // one name reaches the same device. The first name asked for is the rig's device().
  CommControl& Port(const std::string& name) {
    if (first_device_.empty()) {
      first_device_ = name;
    }
    return Keep(OpenSimPort(name, clock, devices));
  }
  // The same for a device of one's own, put under the name first.
  CommControl& Port(const std::string& name, SimConfig config) {
    devices.Add(name, std::move(config));
    return Port(name);
  }
  SimDevice& device() { return devices.DeviceFor(first_device_); }
  SimDevice& device(const std::string& name) { return devices.DeviceFor(name); }

  // Keeps an object the window uses (a port of another kind, a second window) as long as the
  // window lives.
  template <class T>
  T& Keep(std::unique_ptr<T> object) {
    T& out = *object;
    kept_.push_back({typeid(T), std::shared_ptr<void>(std::move(object))});
    return out;
  }
  // The nth object of that type kept so far (a maker's second window, a tapped port).
  template <class T>
  T& Kept(int nth = 0) {
    for (auto& [type, object] : kept_) {
      if (type == typeid(T) && nth-- == 0) {
        return *static_cast<T*>(object.get());
      }
    }
    throw std::logic_error(std::string("nothing kept of type ") + typeid(T).name());
  }
  template <class T, class... Args>
  T& Make(Args&&... args) {
    return Keep(std::make_unique<T>(std::forward<Args>(args)...));
  }

  // A wait of the window that lets virtual time pass (the modem's DTR pulse and the like).
  std::function<void(double)> Sleeper() {
    return [this](double seconds) { clock.Advance(seconds); };
  }

  ClockT clock;
  UiType ui{MakeRigUi<UiType>(clock)};
  Settings settings;
  SimRegistry devices;
  ChooserStub chooser{settings};
  TempDir dir;

 private:
  std::string first_device_;
  std::vector<std::pair<std::type_index, std::shared_ptr<void>>> kept_;
  std::unique_ptr<Logic> made_;

 public:
  Logic& window;
};

}  // namespace kv::test
