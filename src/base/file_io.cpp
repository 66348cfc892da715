#include "base/file_io.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/errors.h"

namespace kv {

Bytes ReadFileBytes(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    // A folder opens as an empty stream on some systems; it is no file to read.
    throw FileError("Datei lässt sich nicht öffnen: " + path);
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    throw FileError("Datei lässt sich nicht öffnen: " + path);
  }
  std::ostringstream content;
  content << file.rdbuf();
  if (file.bad()) {
    throw FileError("Datei lässt sich nicht lesen: " + path);
  }
  return content.str();
}

Bytes ReadFilePrefix(const std::string& path, std::size_t count) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    throw FileError("Datei lässt sich nicht öffnen: " + path);
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    throw FileError("Datei lässt sich nicht öffnen: " + path);
  }
  Bytes content(count, '\0');
  file.read(content.data(), static_cast<std::streamsize>(count));
  if (file.bad()) {
    throw FileError("Datei lässt sich nicht lesen: " + path);
  }
  content.resize(static_cast<std::size_t>(file.gcount()));
  return content;
}

void WriteFileAtomically(const std::string& path, const Bytes& content) {
  const std::string temp = path + ".tmp";
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    if (!file) {
      throw FileError("Datei lässt sich nicht schreiben: " + path);
    }
    file.write(content.data(), static_cast<std::streamsize>(content.size()));
    file.flush();
    if (!file) {
      file.close();
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      throw FileError("Datei lässt sich nicht schreiben: " + path);
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    throw FileError("Datei lässt sich nicht schreiben: " + path);
  }
}

}  // namespace kv
