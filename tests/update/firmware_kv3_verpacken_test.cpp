/*
 * Drives the packer window without a GUI, by setting its fields and calling its handlers. Load
 * copies the stored paths into the fields and CloseBox copies them back, converting between UTF-8
 * in the window and code page 1252 in the settings. CoStartClick packs what the fields hold at
 * that moment.
 */
#include "update/firmware_kv3_verpacken.h"

#include <gtest/gtest.h>

#include "support/fake_clock.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

TEST(FirmwareKV3Verpacken, FieldsComeFromSettingsAndGoBackOnTheCloseBox) {
  test::FakeClock clock;
  test::RecordingUi ui(clock);
  Settings settings;
  settings.PackerSource = "C:\\Firmware\\kv3_4711";
  // The literal is split because a hex escape takes every hex digit after it: unsplit, "de" would
  // be read as part of \xFC.
  settings.PackerTarget =
      "C:\\Ziel\\m\xFC"
      "de";  // code page 1252, as KV.CFG holds it
  FirmwareKV3Verpacken window(settings, ui, [] { return 1u; });
  window.Load();
  EXPECT_EQ(window.TextQuelle.text, "C:\\Firmware\\kv3_4711");
  EXPECT_EQ(window.TextZiel.text, "C:\\Ziel\\müde");
  window.TextQuelle.text = "neu";
  window.TextZiel.text = "ziel/süß";
  window.CloseBox();
  EXPECT_TRUE(window.CloseRequested());
  EXPECT_EQ(settings.PackerSource, "neu");
  EXPECT_EQ(settings.PackerTarget, "ziel/s\xFC\xDF");
}

TEST(FirmwareKV3Verpacken, StartPacksTheFieldsWithTheirExtensions) {
  test::TempDir dir;
  test::FakeClock clock;
  test::RecordingUi ui(clock);
  Settings settings;
  dir.Write("fw.LDR", ":00000001FF\r\n");
  FirmwareKV3Verpacken window(settings, ui, [] { return 5u; });
  window.Load();
  window.TextQuelle.text = dir.File("fw");
  window.TextZiel.text = dir.File("fw");
  window.CoStartClick();
  EXPECT_EQ(ui.messages, std::vector<std::string>{"Vorgang erfolgeich beendet !"});
  EXPECT_EQ(window.LastOutcome(), PackOutcome::kPacked);
  // 256 records of 258 bytes each.
  EXPECT_EQ(dir.Read("fw.pr3").size(), 66048u);
  // Start does not close the window.
  EXPECT_FALSE(window.CloseRequested());
}

}  // namespace
}  // namespace kv
