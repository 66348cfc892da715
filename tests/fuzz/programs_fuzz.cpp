// Program files as a user may pick them: any bytes, written to a file and loaded from it as a
// *.pro and as a *.pr3.
//
// A file loads when its first 33024 or 66048 bytes are sound records; then the image holds that
// many bytes, and the pages packed into a program file again load back to the same pages (for
// a *.pro the loader writes the program checksum into the last two bytes, start value 1). A
// file that does not load gives its message.

#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "base/bytes.h"
#include "fuzz_input.h"
#include "update/firmware_packer.h"
#include "update/program_file.h"

namespace {

using kv::Bytes;
using kv::ProgramKind;
using kv::fuzz::Require;

// One file of this process, rewritten for every input.
const std::string& FilePath() {
  static const std::string path = [] {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/kv-fuzz-program-" +
           std::to_string(getpid());
  }();
  return path;
}

void Check(const Bytes& file, ProgramKind kind) {
  const kv::ProgramLoad load = kv::LoadProgramImage(FilePath(), kind);
  if (load.failure != kv::ProgramLoadFailure::kNone) {
    Require(!load.message.empty(), "a refused file without its message");
    return;
  }
  Require(file.size() >= kv::ProgramFileSize(kind), "a short file loaded");
  Require(load.image.size() == kv::ProgramFileSize(kind), "image of the wrong size");
  const std::size_t pages = kv::RecordCount(kind);
  if (kind == ProgramKind::kKv2) {
    const std::uint16_t sum = kv::ProgramChecksum(load.image, pages, 1);
    const auto last = kv::PageOf(load.image, pages - 1);
    Require(kv::Byte(last[254]) + 256u * kv::Byte(last[255]) == sum,
            "KV II image without its checksum");
  }
  if (kind == ProgramKind::kKv3) {
    // Packed again, the pages load back unchanged.
    Bytes plain;
    for (std::size_t p = 0; p < pages; ++p) {
      plain += kv::PageOf(load.image, p);
    }
    const kv::ProgramLoad again =
        kv::ProgramImageFromBytes(kv::PackProgramRecords(plain), "fuzz", kind);
    Require(again.failure == kv::ProgramLoadFailure::kNone, "repacked pages do not load");
    for (std::size_t p = 0; p < pages; ++p) {
      Require(kv::PageOf(again.image, p) == kv::PageOf(load.image, p), "repacked page differs");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Bytes file(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(FilePath(), std::ios::binary | std::ios::trunc);
    out << file;
  }
  Check(file, ProgramKind::kKv2);
  Check(file, ProgramKind::kKv3);
  unlink(FilePath().c_str());
  return 0;
}
