#pragma once

#include <string>

#include "base/bytes.h"

namespace kv {

// The whole file as bytes. Throws FileError when it cannot be opened or read.
Bytes ReadFileBytes(const std::string& path);

// Writes the file beside its final place and renames it over, so that readers never see a
// half-written file and a failed write leaves the old file whole. Throws FileError.
void WriteFileAtomically(const std::string& path, const Bytes& content);

}  // namespace kv
