/*
 * Turns a stored program file into a checked image in memory. LoadProgramImage reads the fixed
 * length and hands the bytes to ProgramImageFromBytes, which unscrambles them in place, tests the
 * record sums and, for a KV II, writes in the program checksum. The image keeps the 258-byte
 * records of the file, so page bytes are reached through PageOf. A failure comes back as a code
 * with its message and an empty image.
 */
#include "update/program_file.h"

#include "base/errors.h"
#include "base/file_io.h"
#include "update/update_texts.h"

namespace kv {

std::size_t RecordCount(ProgramKind kind) {
  return kind == ProgramKind::kKv2 ? 128 : 256;
}

std::size_t ProgramFileSize(ProgramKind kind) {
  return RecordCount(kind) * kRecordSize;
}

std::string ProgramFilter(ProgramKind kind) {
  return kind == ProgramKind::kKv2 ? "*.pro" : "*.pr3";
}

std::uint8_t ScrambleByte(std::uint8_t plain) {
  return static_cast<std::uint8_t>((255 - plain) ^ kScrambleMask);
}

// Undoes ScrambleByte in reverse order: plain 0x00 is stored as 0xFF XOR 0xA5 = 0x5A, and 0x5A XOR
// 0xA5 = 0xFF gives 255 - 255 = 0 again.
std::uint8_t UnscrambleByte(std::uint8_t stored) {
  return static_cast<std::uint8_t>(255 - (stored ^ kScrambleMask));
}

std::string_view PageOf(const Bytes& image, std::size_t page) {
  return std::string_view(image).substr(page * kRecordSize + 1, kPageSize);
}

std::uint16_t ProgramChecksum(const Bytes& image, std::size_t pages, std::uint16_t start) {
  // Even 256 pages of 0xFF bytes stay below 2^24, so cutting to 16 bits once at the end is enough.
  unsigned sum = start;
  for (std::size_t p = 0; p < pages; ++p) {
    const std::string_view page = PageOf(image, p);
    // The checksum's own two bytes, at the end of the last page, count as 0.
    const std::size_t used = p + 1 == pages ? kPageSize - 2 : kPageSize;
    for (std::size_t i = 0; i < used; ++i) {
      sum += Byte(page[i]);
    }
  }
  return static_cast<std::uint16_t>(sum & 0xFFFF);
}

ProgramLoad LoadProgramImage(const std::string& path, ProgramKind kind) {
  Bytes bytes;
  try {
    bytes = ReadFilePrefix(path, ProgramFileSize(kind));
  } catch (const FileError&) {
    return {{}, ProgramLoadFailure::kRead, update_texts::ProgramReadFailed(path)};
  }
  if (bytes.size() < ProgramFileSize(kind)) {
    // Reading the fixed length fails on a shorter file.
    return {{}, ProgramLoadFailure::kRead, update_texts::ProgramReadFailed(path)};
  }
  return ProgramImageFromBytes(std::move(bytes), path, kind);
}

ProgramLoad ProgramImageFromBytes(Bytes bytes, const std::string& path, ProgramKind kind) {
  const std::size_t size = ProgramFileSize(kind);
  if (bytes.size() != size) {
    return {{}, ProgramLoadFailure::kSize, update_texts::ProgramSizeWrong(path)};
  }
  // Starts at record 1 and has to run before the sums below, which are defined on plain bytes.
  for (std::size_t i = kRecordSize; i < size; ++i) {
    bytes[i] = Char(UnscrambleByte(static_cast<std::uint8_t>(bytes[i])));
  }
  for (std::size_t r = 0; r < RecordCount(kind); ++r) {
    if (ByteSum(std::string_view(bytes).substr(r * kRecordSize, kRecordSize)) != 0) {
      return {{}, ProgramLoadFailure::kChecksum, update_texts::ProgramChecksumWrong(path)};
    }
  }
  if (kind == ProgramKind::kKv2) {
    const std::size_t pages = RecordCount(kind);
    const std::uint16_t checksum = ProgramChecksum(bytes, pages, 1);
    // Addresses 0x7FFE and 0x7FFF: the last two program bytes of record 127.
    const std::size_t at = (pages - 1) * kRecordSize + 1 + kPageSize - 2;
    // Low byte first, at 127 * 258 + 255 = 33021. This must follow the record test, because the
    // check byte of record 127 is not adjusted.
    bytes[at] = Char(checksum & 0xFF);
    bytes[at + 1] = Char(checksum >> 8);
  }
  return {std::move(bytes), ProgramLoadFailure::kNone, {}};
}

}  // namespace kv
