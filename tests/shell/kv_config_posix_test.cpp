// KV.CFG where symbolic links are a file's everyday neighbours.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shell/kv_config.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

using test::TempDir;

TEST(SaveSettings, AKvCfgLinkStaysALinkAndItsNeighboursStay) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "shared");
  dir.Write("shared/KV.CFG", "\\C\\4\r\n");
  std::filesystem::permissions(dir.File("shared/KV.CFG"), std::filesystem::perms(0600));
  std::filesystem::create_symlink("shared/KV.CFG", dir.path() / "KV.CFG");
  dir.Write("KV.CFG.tmp", "not ours");
  Settings settings;
  settings.ComPort = "3";
  ServiceSwitches switches;
  SaveSettings(settings, switches, dir.File("KV.CFG"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "KV.CFG"));
  EXPECT_EQ(dir.Read("shared/KV.CFG"), "\\C\\3\r\n\\B\\9600\r\n\\P\\O\r\n");
  EXPECT_EQ(std::filesystem::status(dir.File("shared/KV.CFG")).permissions(),
            std::filesystem::perms(0600));
  EXPECT_EQ(dir.Read("KV.CFG.tmp"), "not ours");
}

}  // namespace
}  // namespace kv
