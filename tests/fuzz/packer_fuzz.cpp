// The KV III firmware packer on any *.LDR file: packed through its files as the window packs,
// then the *.pr3 it wrote loaded back by the KV III loader.
//
// A source that packs gives a target that loads, whose pages are the firmware image with the
// program checksum (start value 2) in its last two bytes. A source that does not pack gives its
// message and writes nothing.

#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/bytes.h"
#include "fuzz_input.h"
#include "support/fake_clock.h"
#include "support/recording_ui.h"
#include "update/firmware_packer.h"
#include "update/program_file.h"

namespace {

using kv::Bytes;
using kv::fuzz::Require;

constexpr std::uint32_t kSeed = 20261218;

// The folder of this process's source and target, made once.
const std::string& Folder() {
  static const std::string folder = [] {
    const char* dir = std::getenv("TMPDIR");
    std::string path =
        std::string(dir != nullptr ? dir : "/tmp") + "/kv-fuzz-packer-" + std::to_string(getpid());
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Bytes ldr(reinterpret_cast<const char*>(data), size);
  const std::string source = Folder() + "/firmware";
  const std::string target = Folder() + "/packed";
  {
    std::ofstream out(source + ".LDR", std::ios::binary | std::ios::trunc);
    out << ldr;
  }
  std::filesystem::remove(target + ".pr3");

  kv::test::FakeClock clock;
  kv::test::RecordingUi ui(clock);
  const kv::PackOutcome outcome = kv::PackFirmware(source, target, ui, kSeed);
  Require(ui.messages.size() == 1, "the packer did not show one message");
  const std::optional<Bytes> image = kv::BuildFirmwareImage(ldr, kSeed);
  if (!image) {
    Require(outcome == kv::PackOutcome::kSourceFaulty, "a faulty source was not refused");
    Require(!std::filesystem::exists(target + ".pr3"), "a faulty source wrote a target");
    return 0;
  }
  Require(outcome == kv::PackOutcome::kPacked, "a sound source was not packed");
  Require(image->size() == 65536, "firmware image of the wrong size");

  const kv::ProgramLoad load = kv::LoadProgramImage(target + ".pr3", kv::ProgramKind::kKv3);
  Require(load.failure == kv::ProgramLoadFailure::kNone, "the packed file does not load");
  for (std::size_t p = 0; p < 256; ++p) {
    const std::string_view page = kv::PageOf(load.image, p);
    const std::size_t checked = p == 255 ? 254 : 256;
    Require(page.substr(0, checked) == std::string_view(*image).substr(p * 256, checked),
            "a packed page differs from the firmware");
  }
  const std::uint16_t sum = kv::ProgramChecksum(load.image, 256, 2);
  const std::string_view last = kv::PageOf(load.image, 255);
  Require(kv::Byte(last[254]) + 256u * kv::Byte(last[255]) == sum,
          "the packed program's checksum is wrong");
  return 0;
}
