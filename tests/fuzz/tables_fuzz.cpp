// The three table files as a user may pick them: any bytes, each read by every parser, then
// linked and built into both device table images.
//
// Input: the *.mes file, the separator, the *.par file, the separator, the *.zuo file. The
// answers to the missing-assignment warnings come from the input's length (OK or Cancel).
//
// A parser gives its table or "" after exactly one message. A ready preparation holds both
// images of 16384 bytes with their checksums in the last two bytes (start value 1 for the text
// layout, 2 for the KV3 layout, whose image is only kept when it could be built); a preparation
// that is not ready said why or was cancelled.

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/bytes.h"
#include "fuzz_input.h"
#include "support/fake_clock.h"
#include "support/recording_ui.h"
#include "tables/mes_table.h"
#include "tables/par_table.h"
#include "tables/table_image.h"
#include "tables/table_reader.h"
#include "tables/table_update.h"
#include "tables/zuo_table.h"

namespace {

using kv::Bytes;
using kv::fuzz::Require;

kv::Bytes (*const kParsers[])(const Bytes&, kv::Ui&) = {kv::ParseMesTable, kv::ParseParTable,
                                                        kv::ParseZuoTable};

Bytes Parse(int kind, const Bytes& text) {
  kv::test::FakeClock clock;
  kv::test::RecordingUi ui(clock);
  Bytes table = kParsers[kind](text, ui);
  Require(table.empty() ? ui.messages.size() == 1 : ui.messages.empty(),
          "a parser's result and its messages disagree");
  Require(ui.confirms.empty(), "a parser asked a question");
  return table;
}

bool ChecksumRight(const Bytes& image, unsigned start) {
  unsigned sum = start;
  for (std::size_t i = 0; i + 2 < image.size(); ++i) {
    sum += kv::Byte(image[i]);
  }
  return sum % 65536 == kv::Byte(image[image.size() - 2]) + 256u * kv::Byte(image.back());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = kv::fuzz::SplitParts(data, size, 3);
  Bytes tables[3];
  for (int file = 0; file < 3; ++file) {
    const Bytes text = kv::TableTextOf(parts[static_cast<std::size_t>(file)]);
    Require(text.empty() || text.back() == '\r', "table text without its last CR");
    for (int kind = 0; kind < 3; ++kind) {
      Bytes table = Parse(kind, text);
      if (kind == file) {
        tables[file] = std::move(table);
      }
    }
  }
  if (tables[0].empty() || tables[1].empty() || tables[2].empty()) {
    return 0;
  }

  kv::test::FakeClock clock;
  kv::test::RecordingUi ui(clock);
  for (std::size_t bit = 0; bit < 8; ++bit) {
    ui.answers.push_back(((size >> bit) & 1u) == 0);
  }
  const kv::TablePreparation prepared = kv::PrepareTables(tables[0], tables[1], tables[2], ui);
  if (!prepared.ready) {
    Require(!ui.messages.empty() || !ui.confirms.empty(), "not ready without saying why");
    return 0;
  }
  const kv::TableImages& images = prepared.images;
  Require(images.text_image.size() == kv::kTableImageSize, "text image of the wrong size");
  Require(ChecksumRight(images.text_image, 1), "text image with a wrong checksum");
  if (images.kv3_failure.empty()) {
    Require(images.kv3_image.size() == kv::kTableImageSize, "KV3 image of the wrong size");
    Require(ChecksumRight(images.kv3_image, 2), "KV3 image with a wrong checksum");
  }
  Require(kv::CountMeasuringPoints(prepared.linked_table) ==
              kv::CountMeasuringPoints(prepared.mes_table),
          "linking changed the number of points");
  return 0;
}
