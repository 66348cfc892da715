/*
 * Assembles a packed and a plain memory image from the same tables and seals each with a checksum.
 * BuildTableImages checks the point limit, packs the blocks, then builds both images in local
 * buffers and hands them over only when both fit. A caller therefore looks at `built` first, and
 * at kv3_failure before using the packed image.
 */
#include "tables/table_image.h"

#include <algorithm>

#include "tables/bcd_pack.h"
#include "tables/kv3_blocks.h"
#include "tables/tables_texts.h"

namespace kv {
namespace {

constexpr unsigned kTextChecksumStart = 1;
constexpr unsigned kKv3ChecksumStart = 2;
constexpr unsigned kTextLayoutBase = 0x8000;
constexpr unsigned kTextHeaderSize = 8;

// Fills the content with 255 and appends the checksum over everything before it.
void SealImage(Bytes& image, unsigned start) {
  // resize would cut longer content, so the size must be checked against kMaxTableImageContent
  // beforehand. That limit also leaves at least two 255 bytes before the checksum.
  image.resize(kTableImageSize - 2, Char(255));
  unsigned sum = start;
  for (char c : image) {
    sum = (sum + Byte(c)) & 0xFFFF;
  }
  image += PackWord(sum);
}

}  // namespace

std::size_t CountMeasuringPoints(const Bytes& mes_table) {
  return static_cast<std::size_t>(std::count(mes_table.begin(), mes_table.end(), Char(255)));
}

bool CheckPointLimit(const Bytes& mes_table, Ui& ui) {
  const std::size_t points = CountMeasuringPoints(mes_table);
  if (points <= kMaxMeasuringPoints) {
    return true;
  }
  ui.Message(tables_texts::TooManyPoints(points, kMaxMeasuringPoints));
  return false;
}

std::string Kv3RefusalMessage(const std::string& kv3_failure) {
  return tables_texts::Kv3Refused(kv3_failure);
}

TableImages BuildTableImages(const Bytes& mes_table, const Bytes& par_table,
                             const Bytes& linked_mes_table, Ui& ui) {
  TableImages images;
  if (!CheckPointLimit(linked_mes_table, ui)) {
    return images;
  }

  const Kv3Block par_block = BuildParBlock(par_table);
  const Kv3Block amt_block = BuildAmtBlock(mes_table);
  const Kv3Block mst_block = BuildMstBlock(linked_mes_table);
  const Bytes blocks[4] = {BuildStandBlock(mes_table), par_block.bytes, amt_block.bytes,
                           mst_block.bytes};
  // The first failure in this order is the one kept. A failed block has no bytes, and building
  // goes on because the text image does not depend on it.
  for (const Kv3Block* block : {&par_block, &amt_block, &mst_block}) {
    if (block->Failed() && images.kv3_failure.empty()) {
      images.kv3_failure = block->failure;
    }
  }

  Bytes kv3(16, '\0');
  // The offset is taken before the block is appended. The first word is 16; if block and fill take
  // 8 bytes, the second is 24 - 4 = 20.
  for (std::size_t k = 0; k < 4; ++k) {
    // Each header word is counted from its own place.
    kv3.replace(4 * k, 2, PackWord(static_cast<unsigned>(kv3.size() - 4 * k)));
    kv3 += blocks[k];
    kv3 += Kv3Fill(blocks[k].size());
  }
  if (kv3.size() > kMaxTableImageContent) {
    ui.Message(std::string(tables_texts::kKv3Overflow));
    return images;
  }
  SealImage(kv3, kKv3ChecksumStart);

  Bytes text = PackWord(kTextLayoutBase + kTextHeaderSize);
  text.append(2, '\0');
  // These words are device addresses, not distances: a linked table of 1000 bytes puts the
  // parameter list at 0x8008 + 1000 = 0x83F0.
  text += PackWord(kTextLayoutBase + kTextHeaderSize +
                   static_cast<unsigned>(linked_mes_table.size() & 0xFFFF));
  text.append(2, '\0');
  text += linked_mes_table;
  text += par_table;
  if (text.size() > kMaxTableImageContent) {
    ui.Message(std::string(tables_texts::kOverflow));
    return images;
  }
  SealImage(text, kTextChecksumStart);

  images.built = true;
  images.text_image = std::move(text);
  images.kv3_image = std::move(kv3);
  return images;
}

}  // namespace kv
