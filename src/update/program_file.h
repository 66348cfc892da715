#pragma once
// Program files of the KV II (*.pro) and KV III (*.pr3): records of 258 bytes (a lead or
// record-number byte, the 256 program bytes of one page, a check byte), every record adding up
// to 0 modulo 256. Record 0 is stored plain, every later byte scrambled with one mask byte.

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/bytes.h"

namespace kv {

// The scramble mask of every program file, read and written. Files made with another mask fail
// the record check.
inline constexpr std::uint8_t kScrambleMask = 0xA5;

inline constexpr std::size_t kRecordSize = 258;
inline constexpr std::size_t kPageSize = 256;

enum class ProgramKind {
  kKv2,  // *.pro: 128 records, the program checksum is written in when loading
  kKv3,  // *.pr3: 256 records, carried as they are
};

std::size_t RecordCount(ProgramKind kind);
// 33024 or 66048 bytes.
std::size_t ProgramFileSize(ProgramKind kind);
// "*.pro" or "*.pr3".
std::string ProgramFilter(ProgramKind kind);

// stored = (255 - plain) XOR mask, and back.
std::uint8_t ScrambleByte(std::uint8_t plain);
std::uint8_t UnscrambleByte(std::uint8_t stored);

// The 256 program bytes of page p of a program image (offset p * 258 + 1).
std::string_view PageOf(const Bytes& image, std::size_t page);

// Start value plus every program byte of the image's pages, with the last two program bytes
// taken as 0, modulo 65536.
std::uint16_t ProgramChecksum(const Bytes& image, std::size_t pages, std::uint16_t start);

enum class ProgramLoadFailure {
  kNone,
  kRead,      // cannot be opened or read, or shorter than its length
  kSize,      // the image does not hold exactly the file length
  kChecksum,  // a record does not add up to 0 modulo 256
};

struct ProgramLoad {
  Bytes image;  // the records unscrambled; for a KV II with the program checksum written in
  ProgramLoadFailure failure = ProgramLoadFailure::kNone;
  std::string message;  // the box to show on failure, with the path as chosen
};

// Reads the first 33024 or 66048 bytes of the file (a longer file is read no further), checks
// and unscrambles them. For a KV II the checksum (start value 1) goes to 0x7FFE/0x7FFF.
ProgramLoad LoadProgramImage(const std::string& path, ProgramKind kind);
// The same over bytes already read.
ProgramLoad ProgramImageFromBytes(Bytes bytes, const std::string& path, ProgramKind kind);

}  // namespace kv
