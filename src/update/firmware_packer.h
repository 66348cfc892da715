#pragma once
// The KV III firmware packer: an Intel HEX firmware file (*.LDR) becomes a KV III program file
// (*.pr3) of 256 scrambled records, with filler bytes where the firmware leaves the image empty
// and the program checksum in the last two bytes.

#include <cstdint>
#include <optional>
#include <string>

#include "base/bytes.h"
#include "base/ui.h"

namespace kv {

// The 65536-byte program image of an LDR text, or nullopt when a line is faulty: no ":" at its
// start, a missing or invalid hex digit, a record not adding up to 0 modulo 256, fewer than the
// three record bytes that hold the load address, data running past 0xFFFF, or no end record.
// The filler comes from `seed`. Lines end at CR, CR LF or LF.
std::optional<Bytes> BuildFirmwareImage(const Bytes& ldr, std::uint32_t seed);

// The program checksum (start value 2) written to 0xFFFE/0xFFFF of the image.
void WriteFirmwareChecksum(Bytes& image);

// The *.pr3 bytes of a 65536-byte image: record r = r, page r, check byte; records 1 to 255
// scrambled.
Bytes PackProgramRecords(const Bytes& image);

enum class PackOutcome { kPacked, kOpenFailed, kSourceFaulty, kWriteFailed };

// Runs the packer on the window's two fields (paths without ".LDR" and ".pr3"), shows its
// message and returns how it ended. Nothing is written unless the source was read whole and
// sound, and the target is replaced whole or not at all.
PackOutcome PackFirmware(const std::string& TextQuelle, const std::string& TextZiel, Ui& ui,
                         std::uint32_t seed);

// A seed for a run without one given.
std::uint32_t FreshSeed();

}  // namespace kv
