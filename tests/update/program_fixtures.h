#pragma once
// Program files made in the tests as the device's maker would write them, independent of the
// loader: records of a lead byte, the page, a trailing byte that makes the record add up to 0;
// records from 1 on scrambled with the program's mask.

#include <string>
#include <vector>

#include "base/bytes.h"
#include "update/program_file.h"

namespace kv::test {

inline Bytes WriteProgramFile(const std::vector<Bytes>& pages) {
  Bytes file;
  for (std::size_t r = 0; r < pages.size(); ++r) {
    Bytes record(1, Char(static_cast<unsigned>(r * 7 % 256)));
    record += pages[r];
    unsigned sum = 0;
    for (const char b : record) {
      sum += Byte(b);
    }
    record.push_back(Char((256 - sum % 256) % 256));
    if (r != 0) {
      for (char& b : record) {
        b = Char((255 - Byte(b)) ^ kScrambleMask);
      }
    }
    file += record;
  }
  return file;
}

// `count` pages of a recognisable pattern.
inline std::vector<Bytes> PatternPages(std::size_t count, unsigned fill) {
  std::vector<Bytes> pages;
  for (std::size_t p = 0; p < count; ++p) {
    Bytes page;
    for (unsigned i = 0; i < 256; ++i) {
      page.push_back(Char((fill * (p + 1) + i) % 256));
    }
    pages.push_back(page);
  }
  return pages;
}

// The KV III pages with the program checksum (start value 2) in their last two bytes, as the
// packer writes it, so the device accepts the program.
inline std::vector<Bytes> WithKv3Checksum(std::vector<Bytes> pages) {
  unsigned sum = 2;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    for (std::size_t i = 0; i < 256; ++i) {
      if (!(p + 1 == pages.size() && i >= 254)) {
        sum += Byte(pages[p][i]);
      }
    }
  }
  pages.back()[254] = Char(sum % 65536 % 256);
  pages.back()[255] = Char(sum % 65536 / 256);
  return pages;
}

}  // namespace kv::test
