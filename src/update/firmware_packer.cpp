#include "update/firmware_packer.h"

#include <cmath>
#include <random>
#include <vector>

#include "base/errors.h"
#include "base/file_io.h"
#include "base/number_text.h"
#include "update/program_file.h"
#include "update/update_texts.h"

namespace kv {
namespace {

constexpr std::size_t kImageSize = 65536;
// A firmware of 64 KB in Intel HEX is about 180 KB; far larger files are not firmware.
constexpr std::size_t kLargestSource = 16u * 1024 * 1024;

// Lays one line's record into the image; false when the line is faulty. A faulty line still
// lays what it can, as reading goes on after it.
bool TakeLine(std::string_view line, Bytes& image) {
  bool sound = true;
  if (line.empty() || line[0] != ':') {
    sound = false;
  }
  std::vector<unsigned> record;
  for (std::size_t i = 1; i < line.size(); i += 2) {
    const int high = HexDigitValue(line[i], HexLetters::kUpperCase);
    const int low = i + 1 < line.size() ? HexDigitValue(line[i + 1], HexLetters::kUpperCase) : -1;
    if (high < 0 || low < 0) {
      sound = false;
    }
    record.push_back(static_cast<unsigned>(std::max(high, 0) * 16 + std::max(low, 0)));
  }
  unsigned sum = 0;
  for (const unsigned b : record) {
    sum += b;
  }
  if (sum % 256 != 0) {
    sound = false;
  }
  if (record.size() < 3) {
    // No load address to read.
    return false;
  }
  const unsigned high = record[1];
  const unsigned low = record[2];
  if (high >= 128 || record.size() < 5) {
    return sound;
  }
  // Data bytes: from the fifth record byte to the next-to-last.
  std::size_t address = high * 256 + low;
  const std::size_t data_end = record.size() - 1;
  if (address + (data_end - 4) > kImageSize) {
    return false;
  }
  for (std::size_t i = 4; i < data_end; ++i) {
    image[address++] = Char(record[i]);
  }
  return sound;
}

// The image before the firmware is laid into it: filler bytes drawn from the start value.
Bytes FillerImage(std::uint32_t seed) {
  Bytes image(kImageSize, '\0');
  std::mt19937 random(seed);
  for (char& b : image) {
    // A uniform number from [0, 1) times 250, rounded: 0 to 250.
    const double u = static_cast<double>(random()) / 4294967296.0;
    b = Char(static_cast<unsigned>(std::lround(u * 250.0)));
  }
  return image;
}

}  // namespace

std::optional<Bytes> BuildFirmwareImage(const Bytes& ldr, std::uint32_t seed) {
  Bytes image = FillerImage(seed);
  bool sound = true;
  bool ended = false;
  std::size_t pos = 0;
  while (pos < ldr.size()) {
    std::size_t end = ldr.find_first_of("\r\n", pos);
    if (end == Bytes::npos) {
      end = ldr.size();
    }
    const std::string_view line = std::string_view(ldr).substr(pos, end - pos);
    // A line ends at CR, CR LF or LF.
    pos = end;
    if (end < ldr.size()) {
      pos = end + 1;
      if (ldr[end] == '\r' && pos < ldr.size() && ldr[pos] == '\n') {
        ++pos;
      }
    }
    const bool last = line.substr(0, 7) == ":000000";
    if (!TakeLine(line, image)) {
      sound = false;
    }
    if (last) {
      ended = true;
      break;
    }
  }
  if (!ended || !sound) {
    return std::nullopt;
  }
  return image;
}

void WriteFirmwareChecksum(Bytes& image) {
  image[0xFFFE] = '\0';
  image[0xFFFF] = '\0';
  unsigned sum = 2;
  for (const char b : image) {
    sum = (sum + Byte(b)) & 0xFFFF;
  }
  image[0xFFFE] = Char(sum & 0xFF);
  image[0xFFFF] = Char(sum >> 8);
}

Bytes PackProgramRecords(const Bytes& image) {
  Bytes out;
  out.reserve(256 * kRecordSize);
  for (unsigned r = 0; r < 256; ++r) {
    Bytes record(1, Char(r));
    record.append(image, r * kPageSize, kPageSize);
    record.push_back(CheckByte(record));
    if (r != 0) {
      for (char& b : record) {
        b = Char(ScrambleByte(static_cast<std::uint8_t>(Byte(b))));
      }
    }
    out += record;
  }
  return out;
}

PackOutcome PackFirmware(const std::string& TextQuelle, const std::string& TextZiel, Ui& ui,
                         std::uint32_t seed) {
  const std::string source = TextQuelle + ".LDR";
  std::optional<Bytes> image;
  try {
    // One byte more than the largest source tells a source that is too long.
    const Bytes ldr = ReadFilePrefix(source, kLargestSource + 1);
    if (ldr.size() <= kLargestSource) {
      image = BuildFirmwareImage(ldr, seed);
    }
  } catch (const FileError& error) {
    // Opening and reading are told apart: a source that is there but fails to read is faulty.
    if (error.failure() == FileFailure::kOpen) {
      ui.Message(update_texts::PackerSourceMissing(TextQuelle));
      return PackOutcome::kOpenFailed;
    }
  }
  if (!image) {
    ui.Message(update_texts::PackerSourceUnreadable(TextQuelle));
    return PackOutcome::kSourceFaulty;
  }
  WriteFirmwareChecksum(*image);
  try {
    WriteFileAtomically(TextZiel + ".pr3", PackProgramRecords(*image));
  } catch (const FileError&) {
    ui.Message(update_texts::PackerTargetUnwritable(TextZiel));
    return PackOutcome::kWriteFailed;
  }
  ui.Message(std::string(update_texts::kPackerDone));
  return PackOutcome::kPacked;
}

std::uint32_t FreshSeed() {
  std::random_device device;
  return device();
}

}  // namespace kv
