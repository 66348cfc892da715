#include "base/file_io.h"

#include <cstdint>
#include <random>

#include "base/file_io_platform.h"

namespace kv {
namespace {

using namespace file_io_platform;

constexpr std::size_t kReadChunk = 64 * 1024;

// Appends up to `limit` bytes; stops early at the end of the file.
void ReadInto(ReadHandle& file, Bytes& content, std::size_t limit) {
  while (limit > 0) {
    const std::size_t chunk = limit < kReadChunk ? limit : kReadChunk;
    const std::size_t old_size = content.size();
    content.resize(old_size + chunk);
    std::size_t got = 0;
    try {
      got = file.Read(content.data() + old_size, chunk);
    } catch (...) {
      content.resize(old_size);
      throw;
    }
    content.resize(old_size + got);
    if (got == 0) {
      return;
    }
    limit -= got;
  }
}

}  // namespace

std::string file_io_platform::RandomTag() {
  static thread_local std::mt19937_64 generator{[] {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
  }()};
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuv";
  std::uint64_t bits = generator();
  std::string tag;
  for (int i = 0; i < 10; ++i) {
    tag.push_back(kDigits[bits & 31]);
    bits >>= 5;
  }
  return tag;
}

Bytes ReadFileBytes(const std::string& path, std::size_t max_size) {
  ReadHandle file(path);
  const std::int64_t size = file.KnownSize();
  if (size >= 0 && static_cast<std::uintmax_t>(size) > max_size) {
    throw ReadFailure(path);
  }
  Bytes content;
  // One byte more than allowed tells a file of exactly max_size bytes from a longer one; files
  // whose size the system does not know (/proc, FIFOs, devices) are found out so.
  ReadInto(file, content, max_size == SIZE_MAX ? max_size : max_size + 1);
  if (content.size() > max_size) {
    throw ReadFailure(path);
  }
  return content;
}

Bytes ReadFilePrefix(const std::string& path, std::size_t count) {
  ReadHandle file(path);
  Bytes content;
  ReadInto(file, content, count);
  return content;
}

void WriteFileAtomically(const std::string& path, const Bytes& content) {
  OutputFiles output;
  output.Add(path, content);
  output.Commit();
}

AppendFile::~AppendFile() {
  Close();
}

void AppendFile::Close() {
  if (open_) {
    CloseFileHandle(handle_);
    open_ = false;
    handle_ = -1;
  }
}

OutputFiles::~OutputFiles() {
  Discard();
}

void OutputFiles::Discard() {
  for (const Pending& p : pending_) {
    if (!p.temp.empty()) {
      RemovePrepared(p.temp);
    }
  }
  pending_.clear();
}

void OutputFiles::Add(const std::string& path, const Bytes& content) {
  PreparedOutput prepared = PrepareOutput(path, content);
  Pending pending{path, std::move(prepared.target), std::move(prepared.temp), ""};
  if (pending.temp.empty()) {
    // A device or FIFO is written at Commit; opening a FIFO waits for its reader.
    pending.content = content;
  }
  pending_.push_back(std::move(pending));
}

void OutputFiles::Commit() {
  // Devices first: they are the outputs that can still fail. Putting a file in place beside the
  // target does not, short of the folder changing meanwhile or another program holding it.
  for (const Pending& p : pending_) {
    if (p.temp.empty()) {
      WriteIntoDevice(p.target, p.content, p.path);
    }
  }
  for (Pending& p : pending_) {
    if (p.temp.empty()) {
      continue;
    }
    if (!PutInPlace(p.temp, p.target)) {
      const std::string path = p.path;
      Discard();
      throw WriteFailure(path);
    }
    p.temp.clear();
  }
  pending_.clear();
}

}  // namespace kv
