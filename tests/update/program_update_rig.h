#pragma once
// The program update windows on a simulated device in virtual time.

#include <memory>
#include <string>

#include "link/verbindungstest.h"
#include "support/window_rig.h"

namespace kv::test {

// One update window against a simulated device in virtual time, the connection test on its own
// port to the same device, on the device's own dialogue line.
template <class W>
typename WindowRig<W>::Maker ProgramUpdateOn(const std::string& name) {
  return [name](WindowRig<W>& r) {
    r.settings.BaudRate = "9600";
    r.settings.Parity = "E";
    auto& due = r.Port(name);
    auto& verbindungstest =
        r.template Make<Verbindungstest>(r.Port(name), r.settings, r.clock, r.ui);
    return std::make_unique<W>(due, r.settings, r.clock, r.ui, verbindungstest, r.chooser);
  };
}

}  // namespace kv::test
