#include "base/transfer_progress.h"

#include <algorithm>
#include <cmath>

namespace kv {

std::string MinutesSeconds(double seconds) {
  // Every double has a text: nothing, a negative time and NaN are no time yet, and a time beyond
  // any transfer (or infinity) is held at a billion seconds, where rounding is still exact.
  constexpr double kLongest = 1e9;
  const long whole = seconds > 0.0 ? std::lround(std::min(seconds, kLongest)) : 0;
  const long s = whole % 60;
  return std::to_string(whole / 60) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
}

std::string TransferProgressText(int done, int total, const std::string& unit,
                                 double elapsed_seconds, std::optional<double> remaining) {
  std::string text = std::to_string(done) + " von " + std::to_string(total) + " " + unit + ", " +
                     MinutesSeconds(elapsed_seconds) + " vergangen";
  if (remaining) {
    text += ", noch etwa " + MinutesSeconds(*remaining);
  }
  return text;
}

void ShowTransferProgress(ProgressBar& bar, int done, int total, const std::string& unit,
                          double elapsed_seconds, bool running) {
  bar.maximum = total;
  bar.value = done;
  std::optional<double> remaining;
  if (running && done > 0 && done < total) {
    remaining = elapsed_seconds / done * (total - done);
  }
  bar.text = TransferProgressText(done, total, unit, elapsed_seconds, remaining);
}

}  // namespace kv
