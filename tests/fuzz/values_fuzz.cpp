// The measured-value display on any reply, with point names from any measuring-point table.
//
// Input: a *.mes file, the separator, a query reply as the dialogue engine hands it over.
// The table is chosen through the window's "Messstellentabelle" button (read from a file,
// parsed, its names taken), and `ShowValues` shows the reply; then the same reply once more with
// names found in the file's raw bytes. Each entry holds at most 25 bytes, `mewanz` is the
// entries with their separators, and the text a person sees is valid UTF-8.

#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "base/bytes.h"
#include "base/settings.h"
#include "exchange/datenaustausch.h"
#include "exchange/measured_values.h"
#include "fuzz_input.h"
#include "support/chooser_stub.h"
#include "support/fake_clock.h"
#include "support/fake_comm.h"
#include "support/recording_ui.h"

namespace {

using kv::Bytes;
using kv::fuzz::Require;

bool ValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned c = kv::Byte(s[i]);
    const std::size_t n = c < 0x80         ? 1
                          : (c >> 5) == 6  ? 2
                          : (c >> 4) == 14 ? 3
                          : (c >> 3) == 30 ? 4
                                           : 0;
    if (n == 0 || i + n > s.size()) {
      return false;
    }
    for (std::size_t k = 1; k < n; ++k) {
      if ((kv::Byte(s[i + k]) >> 6) != 2) {
        return false;
      }
    }
    i += n;
  }
  return true;
}

void CheckShown(kv::Datenaustausch& window, const Bytes& reply) {
  window.ShowValues(reply);
  const std::vector<Bytes> entries = kv::ValueEntries(reply, window.PointNames);
  std::size_t separators = 0;
  for (const Bytes& entry : entries) {
    Require(entry.size() >= 3 && entry.size() <= 25, "an entry outside 3 to 25 bytes");
  }
  for (std::size_t i = 0; i < window.mewanz.text.size(); ++i) {
    separators += window.mewanz.text[i] == '|' ? 1 : 0;
  }
  Require(separators >= entries.size() - entries.size() / 3, "entries without their separators");
  Require(window.mewanz.text == kv::JoinValueEntries(entries), "mewanz is not the entries");
  Require(ValidUtf8(window.MewanzShown()), "the shown values are no valid UTF-8");
}

const std::string& TablePath() {
  static const std::string path = [] {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/kv-fuzz-values-" +
           std::to_string(getpid()) + ".mes";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = kv::fuzz::SplitParts(data, size, 2);
  {
    std::ofstream out(TablePath(), std::ios::binary | std::ios::trunc);
    out << parts[0];
  }
  kv::test::FakeClock clock;
  kv::test::RecordingUi ui(clock);
  kv::test::FakeComm due(clock);
  kv::Settings settings;
  kv::test::ChooserStub chooser(settings, TablePath());
  kv::Datenaustausch window(due, settings, clock, ui, chooser);
  window.LoadPointNames();
  Require(window.PointNames.size() % 13 == 0, "point names not in 13-byte records");
  CheckShown(window, parts[1]);
  window.PointNames = kv::PointNamesOf(parts[0]);
  Require(window.PointNames.size() % 13 == 0, "point names not in 13-byte records");
  CheckShown(window, parts[1]);
  unlink(TablePath().c_str());
  return 0;
}
