#pragma once

#include "chooser/chooser_file_system.h"

namespace kv {

// The platform's drives and folders through Qt. On Linux the drives are "/" and the mount points
// of mounted volumes that live on a device (/dev/...); on Windows the drive letters.
class QtChooserFileSystem final : public ChooserFileSystem {
 public:
  std::vector<DriveEntry> Drives() override;
  std::optional<std::string> DriveFolder(const std::string& drive) override;
  std::string DriveOf(const std::string& folder) override;
  bool IsFolder(const std::string& path) override;
  std::vector<std::string> Folders(const std::string& folder) override;
  std::vector<std::string> Files(const std::string& folder) override;
  std::string CurrentDirectory() override;
};

}  // namespace kv
