#pragma once
// What the file chooser needs of the platform: the drives, the folders and files of a folder and
// the working directory. Paths are native ("C:\Daten" on Windows, "/home/a" on Linux); on Linux
// the drives are "/" and the mount points of the mounted volumes.

#include <optional>
#include <string>
#include <vector>

namespace kv {

struct DriveEntry {
  std::string drive;  // "C:", "/", "/media/usb"
  std::string label;  // what the drive list shows
};

class ChooserFileSystem {
 public:
  virtual ~ChooserFileSystem() = default;
  virtual std::vector<DriveEntry> Drives() = 0;
  // The folder a drive opens in; nullopt when the drive cannot be read.
  virtual std::optional<std::string> DriveFolder(const std::string& drive) = 0;
  // The drive that holds a folder; "" when none does.
  virtual std::string DriveOf(const std::string& folder) = 0;
  virtual bool IsFolder(const std::string& path) = 0;
  // Names of the folders and of the files in a folder, sorted for showing; empty when it cannot
  // be read.
  virtual std::vector<std::string> Folders(const std::string& folder) = 0;
  virtual std::vector<std::string> Files(const std::string& folder) = 0;
  virtual std::string CurrentDirectory() = 0;
};

}  // namespace kv
