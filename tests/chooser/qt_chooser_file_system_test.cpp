#include "chooser/qt_chooser_file_system.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/qt_app.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

using Names = std::vector<std::string>;

// What a link points to decides where it is listed: a link to a device or a terminal is neither
// a folder nor a file to choose.
TEST(QtChooserFileSystem, ListsFoldersAndFilesByWhatTheyAre) {
  test::QtApp();
  test::TempDir dir;
  std::filesystem::create_directory(dir.path() / "Tabellen");
  dir.Write("a.mes", "x");
  std::filesystem::create_symlink(dir.path() / "Tabellen", dir.path() / "zu-tabellen");
  std::filesystem::create_symlink(dir.path() / "a.mes", dir.path() / "b.mes");
  std::filesystem::create_symlink("/dev/null", dir.path() / "geraet");
  std::filesystem::create_symlink(dir.path() / "nirgends", dir.path() / "tot");
  QtChooserFileSystem files;
  EXPECT_EQ(files.Folders(dir.path().string()), (Names{"Tabellen", "zu-tabellen"}));
  EXPECT_EQ(files.Files(dir.path().string()), (Names{"a.mes", "b.mes"}));
}

}  // namespace
}  // namespace kv
