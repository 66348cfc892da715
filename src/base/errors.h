#pragma once

#include <stdexcept>
#include <string>

namespace kv {

// A serial port operation failed (invalid port, busy, missing, closed, line dropped).
class PortError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A device did not open; the reason says why, in German.
class PortOpenError : public PortError {
 public:
  PortOpenError(const std::string& device, const std::string& reason)
      : PortError("Öffnen fehlgeschlagen " + device + ": " + reason), reason_(reason) {}
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};

// What a file operation failed at, for callers whose messages tell these apart.
enum class FileFailure { kOpen, kRead, kWrite };

// A file could not be opened, read or written.
class FileError : public std::runtime_error {
 public:
  explicit FileError(const std::string& what, FileFailure failure = FileFailure::kOpen)
      : std::runtime_error(what), failure_(failure) {}
  FileFailure failure() const { return failure_; }

 private:
  FileFailure failure_;
};

}  // namespace kv
