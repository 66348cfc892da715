#pragma once
// PowerManagementLog.txt: a record of KV III power states, only ever appended to. Each monitoring
// run starts with a header; each logged status is one line in code page 1252 with CR LF.

#include <ctime>
#include <memory>
#include <string>

#include "base/bytes.h"
#include "base/clock.h"
#include "base/file_io.h"
#include "power/power_status.h"

namespace kv {

inline constexpr const char* kPowerLogFileName = "PowerManagementLog.txt";

// Two empty lines and a line of 140 dashes.
Bytes PowerLogRunHeader();
// The status line for the moment `at`, with its CR LF.
Bytes PowerLogLine(const PowerStatus& status, const std::tm& at);
// The text in a width of n: blanks in front, or only its last n characters when it is longer.
Bytes RightAligned(const Bytes& text, std::size_t n);

// The file stays open from BeginRun to Close. Every write goes out to the file at once, so a
// crash loses at most the line being written, and a failed write leaves no part of its line.
// Failures throw FileError: FileFailure::kOpen when the file cannot be opened (also a folder,
// device or FIFO in its place), FileFailure::kWrite when the header or a line cannot be written.
class PowerLog {
 public:
  explicit PowerLog(Clock& clock, std::string path = kPowerLogFileName);
  ~PowerLog();
  PowerLog(const PowerLog&) = delete;
  PowerLog& operator=(const PowerLog&) = delete;

  // Opens the file for appending (creating it) and writes the run header; a header that cannot
  // be written leaves the file closed.
  void BeginRun();
  // Appends the line for the status at the local time now.
  void WriteStatusLine(const PowerStatus& status);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }

 private:
  Clock& clock_;
  std::string path_;
  std::unique_ptr<AppendFile> file_;
};

}  // namespace kv
