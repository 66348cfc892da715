/*
 * Moves the two paths between Settings and the text fields and runs the packer on them.
 */
#include "update/firmware_kv3_verpacken.h"

#include "base/bytes.h"

namespace kv {

FirmwareKV3Verpacken::FirmwareKV3Verpacken(Settings& settings, Ui& ui, SeedSource seed)
    : settings_(settings), ui_(ui), seed_(std::move(seed)) {}

void FirmwareKV3Verpacken::Load() {
  // Settings hold the paths as KV.CFG has them, in code page 1252.
  TextQuelle.text = Cp1252ToUtf8(settings_.PackerSource);
  TextZiel.text = Cp1252ToUtf8(settings_.PackerTarget);
}

// While the window is busy the request is dropped: nothing is stored and the window stays open.
void FirmwareKV3Verpacken::CloseBox() {
  if (Busy()) {
    return;
  }
  settings_.PackerSource = Utf8ToCp1252(TextQuelle.text);
  settings_.PackerTarget = Utf8ToCp1252(TextZiel.text);
  Close();
}

void FirmwareKV3Verpacken::CoStartClick() {
  const Operation running(*this);
  // Each click draws a new seed for the image's filler bytes.
  last_ = PackFirmware(TextQuelle.text, TextZiel.text, ui_, seed_());
}

}  // namespace kv
