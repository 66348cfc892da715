#include "shell/kv_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "support/temp_dir.h"

namespace kv {
namespace {

using test::TempDir;

struct Loaded {
  Settings settings;
  ServiceSwitches switches;
};

Loaded LoadFrom(const TempDir& dir, const std::string* content) {
  if (content != nullptr) {
    dir.Write("KV.CFG", *content);
  }
  Loaded out;
  out.settings.Connected = true;  // must be reset to the default
  out.settings.DeviceIdent = "stale";
  LoadSettings(out.settings, out.switches, dir.File("KV.CFG"));
  return out;
}

TEST(LoadSettings, ReadsItemsAsTheKeysSay) {
  struct Case {
    const char* name;
    const char* content;  // nullptr: no file
    std::string com, baud, parity, source, target;
    bool modem_switch, tools, modem_entry;
  };
  const Case cases[] = {
      {"no file: defaults", nullptr, "1", "9600", "O", "", "", false, false, false},
      {"empty file: defaults", "", "1", "9600", "O", "", "", false, false, false},
      {"full file",
       "\\C\\2\r\n\\B\\4800\r\n\\P\\E\r\n\\Q\\C:\\fw\\a.LDR\r\n\\Z\\C:\\fw\\a.pr3\r\n"
       "\\M\\\r\nEDT\r\n",
       "2", "4800", "E", "C:\\fw\\a.LDR", "C:\\fw\\a.pr3", true, true, true},
      {"port: last character only", "\\C\\12\r\n\\B\\19200\r\n", "2", "19200", "O", "", "", false,
       false, false},
      {"comma in a source path makes two items", "\\Q\\C:\\a,b\\c.LDR\r\n", "1", "9600", "O",
       "C:\\a", "", false, false, false},
      {"quoted item keeps its comma", "\"\\Q\\C:\\a,b\\c.LDR\"\r\n", "1", "9600", "O",
       "C:\\a,b\\c.LDR", "", false, false, false},
      {"an open quote ends with its line", "\"\\Q\\C:\\a,b\r\n\\C\\3\r\n", "3", "9600", "O",
       "C:\\a,b", "", false, false, false},
      {"modem without EDT", "\\M\\\r\n", "1", "9600", "O", "", "", true, false, true},
      {"lower-case key ignored", "\\c\\2\r\n\\p\\E\r\nedt\r\n", "1", "9600", "O", "", "", false,
       false, false},
      {"later item wins", "\\P\\E\r\n\\B\\2400\r\n\\P\\O\r\n", "1", "2400", "O", "", "", false,
       false, false},
      {"key with nothing after it", "\\C\\\r\n\\P\\\r\n\\B\\\r\n", "\\", "", "\\", "", "", false,
       false, false},
      {"key followed by more still matches", "EDTX\r\n\\M\\yes\r\n", "1", "9600", "O", "", "", true,
       true, true},
      {"two items on one line", "\\C\\3,\\P\\E\r\n", "3", "9600", "E", "", "", false, false, false},
      {"bare LF line ends", "\\C\\4\n\\B\\2400\n", "4", "2400", "O", "", "", false, false, false},
      {"no line end after the last item", "\\C\\3", "3", "9600", "O", "", "", false, false, false},
      {"unknown items ignored", "hello\r\n\\X\\1\r\n\\C\\2\r\n", "2", "9600", "O", "", "", false,
       false, false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string content = c.content == nullptr ? "" : c.content;
    const Loaded got = LoadFrom(dir, c.content == nullptr ? nullptr : &content);
    EXPECT_EQ(got.settings.ComPort, c.com) << c.name;
    EXPECT_EQ(got.settings.BaudRate, c.baud) << c.name;
    EXPECT_EQ(got.settings.Parity, c.parity) << c.name;
    EXPECT_EQ(got.settings.PackerSource, c.source) << c.name;
    EXPECT_EQ(got.settings.PackerTarget, c.target) << c.name;
    EXPECT_EQ(got.settings.ModemSwitch, c.modem_switch) << c.name;
    EXPECT_EQ(got.switches.tools, c.tools) << c.name;
    EXPECT_EQ(got.switches.modem, c.modem_entry) << c.name;
    EXPECT_FALSE(got.settings.Connected) << c.name;
    EXPECT_EQ(got.settings.DeviceIdent, "") << c.name;
  }
}

TEST(SaveSettings, WritesTheLinesInKeyOrder) {
  TempDir dir;
  Settings settings;
  ServiceSwitches switches;
  SaveSettings(settings, switches, dir.File("KV.CFG"));
  EXPECT_EQ(dir.Read("KV.CFG"), "\\C\\1\r\n\\B\\9600\r\n\\P\\O\r\n");

  settings.ComPort = "3";
  settings.BaudRate = "4800";
  settings.Parity = "E";
  settings.PackerSource = "C:\\fw\\a,b.LDR";  // written as it is, without quotes
  settings.PackerTarget = "C:\\fw\\a.pr3";
  settings.ModemSwitch = true;
  switches.tools = true;
  SaveSettings(settings, switches, dir.File("KV.CFG"));
  EXPECT_EQ(dir.Read("KV.CFG"),
            "\\C\\3\r\n\\B\\4800\r\n\\P\\E\r\n\\Q\\C:\\fw\\a,b.LDR\r\n\\Z\\C:\\fw\\a.pr3\r\n"
            "\\M\\\r\nEDT\r\n");
  EXPECT_FALSE(dir.Exists("KV.CFG.tmp"));
}

TEST(SaveSettings, WhatIsWrittenIsReadBack) {
  TempDir dir;
  Settings settings;
  settings.ComPort = "2";
  settings.BaudRate = "19200";
  settings.Parity = "E";
  settings.PackerTarget = "/tmp/x.pr3";
  ServiceSwitches switches{true, false};
  SaveSettings(settings, switches, dir.File("KV.CFG"));
  const Loaded got = LoadFrom(dir, nullptr);
  EXPECT_EQ(got.settings.ComPort, "2");
  EXPECT_EQ(got.settings.BaudRate, "19200");
  EXPECT_EQ(got.settings.Parity, "E");
  EXPECT_EQ(got.settings.PackerTarget, "/tmp/x.pr3");
  EXPECT_TRUE(got.switches.tools);
  EXPECT_FALSE(got.switches.modem);
}

TEST(SaveSettings, AFailedSaveLeavesTheOldFileWholeAndSaysNothing) {
  TempDir dir;
  const std::string old = "\\C\\4\r\n\\B\\2400\r\n\\P\\E\r\n";
  dir.Write("KV.CFG", old);
  // A read-only KV.CFG is kept as it is, read-only.
  std::filesystem::permissions(dir.File("KV.CFG"), std::filesystem::perms(0444));
  Settings settings;
  ServiceSwitches switches;
  SaveSettings(settings, switches, dir.File("KV.CFG"));
  EXPECT_EQ(dir.Read("KV.CFG"), old);
  EXPECT_EQ(std::filesystem::status(dir.File("KV.CFG")).permissions(),
            std::filesystem::perms(0444));
  // Saving into a folder that does not exist is just as silent.
  SaveSettings(settings, switches, dir.File("missing/KV.CFG"));
  EXPECT_FALSE(dir.Exists("missing"));
}

TEST(LoadSettings, AFileThatCannotBeReadWholeLeavesTheDefaults) {
  TempDir dir;
  const std::string items = "\\C\\3\r\n\\P\\E,";
  struct Case {
    const char* name;
    std::string path;
    std::string com;
  };
  // At the size bound the items count; one byte more and the file is no KV.CFG. A read error
  // (EIO from a process's memory) and an endless file end the reading likewise.
  dir.Write("bound.cfg", items + std::string(kMaxConfigFileSize - items.size(), ','));
  dir.Write("over.cfg", items + std::string(kMaxConfigFileSize - items.size() + 1, ','));
  // 64 MB of commas: 64 million empty items, never all held at once.
  {
    std::ofstream big(dir.File("commas.cfg"), std::ios::binary);
    big << items;
    const std::string block(1 << 20, ',');
    for (int i = 0; i < 64; ++i) {
      big << block;
    }
  }
  const Case cases[] = {
      {"at the bound", dir.File("bound.cfg"), "3"},
      {"one byte over", dir.File("over.cfg"), "1"},
      {"64 MB of commas", dir.File("commas.cfg"), "1"},
      {"read error", "/proc/self/mem", "1"},
      {"endless", "/dev/zero", "1"},
  };
  for (const Case& c : cases) {
    Settings settings;
    ServiceSwitches switches;
    LoadSettings(settings, switches, c.path);
    EXPECT_EQ(settings.ComPort, c.com) << c.name;
    EXPECT_EQ(settings.Parity, c.com == "3" ? "E" : "O") << c.name;
  }
}

TEST(ConfigItems, AreHandedOverOneByOne) {
  std::vector<std::string> seen;
  ForEachConfigItem(" \\C\\2 ,\"\\Q\\a,b\"x,\r\nEDT",
                    [&seen](std::string_view item) { seen.emplace_back(item); });
  EXPECT_EQ(seen, (std::vector<std::string>{"\\C\\2", "\\Q\\a,b", "", "EDT"}));
  EXPECT_EQ(SplitConfigItems(" \\C\\2 ,\"\\Q\\a,b\"x,\r\nEDT"), seen);
}

}  // namespace
}  // namespace kv
