#pragma once

#include <string>

#include "base/controls.h"

namespace kv {

// Shows how far a transfer of `total` units has come: the bar's value and maximum, and a text of
// the units sent, the time gone and, once something was sent, the time still to go at the pace
// so far ("37 von 128 Seiten, 0:12 vergangen, noch etwa 0:29"). A transfer that has ended,
// whole or not, gets no time to go.
void ShowTransferProgress(ProgressBar& bar, int done, int total, const std::string& unit,
                          double elapsed_seconds, bool running = true);

// Minutes and seconds, "0:07", "12:30".
std::string MinutesSeconds(double seconds);

}  // namespace kv
