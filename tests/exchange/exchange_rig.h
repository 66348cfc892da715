/*
 * Runs the Datenaustausch window without Qt widgets on a fake port whose peer answers what the
 * window writes. A test sets `reply`, starts a query on the window and then reads `requests` to
 * see what was sent.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/settings.h"
#include "base/ui.h"
#include "exchange/datenaustausch.h"
#include "support/chooser_stub.h"
#include "support/fake_clock.h"
#include "support/fake_comm.h"
#include "support/recording_ui.h"
#include "support/window_rig.h"

namespace kv::test {

using ExchangeWindowRig = WindowRig<Datenaustausch>;

// The window on a scripted device: "S" is answered "A", every request by `reply`, the PC's
// "A"/"N" quietly.
struct ExchangeRig : ExchangeWindowRig {
  ExchangeRig()
      : ExchangeWindowRig([](ExchangeWindowRig& r) {
          auto& port = r.Make<FakeComm>(r.clock);
          return std::make_unique<Datenaustausch>(port, r.settings, r.clock, r.ui, r.chooser);
        }),
        due(Kept<FakeComm>()) {
    // The lambda captures this, so the rig must stay where it was built.
    due.peer = [this](FakeComm& c, const std::string& written) {
      if (written == "S") {
        c.Deliver("A", 0.01);
      } else if (written != "A" && written != "N") {
        // Recorded before `reply` runs, so `reply` already finds the current request as the last
        // element.
        requests.push_back(written);
        const std::string answer = reply(written);
        if (!answer.empty()) {
          c.Deliver(answer, 0.05);
        }
      }
    };
  }

  FakeComm& due;
  std::vector<std::string> requests;
  // An empty answer delivers nothing, so by default the device stays silent after a request.
  std::function<std::string(const std::string&)> reply = [](const std::string&) {
    return std::string();
  };
};

}  // namespace kv::test
