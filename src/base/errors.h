#pragma once

#include <stdexcept>
#include <string>

namespace kv {

// A serial port operation failed (invalid port, busy, missing, closed, line dropped).
class PortError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file could not be opened, read or written.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace kv
