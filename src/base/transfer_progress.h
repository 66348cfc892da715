#pragma once

#include <optional>
#include <string>

#include "base/controls.h"

namespace kv {

// Shows how far a transfer of `total` units has come: the bar's value and maximum, and a text of
// the units sent, the time gone and, once something was sent, the time still to go at the pace
// so far ("37 von 128 Seiten, 0:12 vergangen, noch etwa 0:29"). A transfer that has ended,
// whole or not, gets no time to go.
void ShowTransferProgress(ProgressBar& bar, int done, int total, const std::string& unit,
                          double elapsed_seconds, bool running = true);

// "12 von 64 Blöcken, 0:05 vergangen", with ", noch etwa 0:09" when a time to go is given.
std::string TransferProgressText(int done, int total, const std::string& unit,
                                 double elapsed_seconds, std::optional<double> remaining);

// Minutes and seconds, "0:07", "12:30".
std::string MinutesSeconds(double seconds);

}  // namespace kv
