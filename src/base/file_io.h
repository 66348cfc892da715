#pragma once

#include <cstddef>
#include <string>

#include "base/bytes.h"

namespace kv {

// The whole file as bytes. Throws FileError when it cannot be opened or read.
Bytes ReadFileBytes(const std::string& path);

// The first `count` bytes of the file, or fewer when it is shorter (the caller checks the size).
// A longer file is read no further. Throws FileError when it cannot be opened or read.
Bytes ReadFilePrefix(const std::string& path, std::size_t count);

// Writes the file beside its final place and renames it over, so that readers never see a
// half-written file and a failed write leaves the old file whole. Throws FileError.
void WriteFileAtomically(const std::string& path, const Bytes& content);

}  // namespace kv
