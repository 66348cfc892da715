#include "power/power_log.h"

#include "base/errors.h"

namespace kv {
namespace {

std::string TwoDigits(int value) {
  return std::string(1, static_cast<char>('0' + value / 10 % 10)) +
         static_cast<char>('0' + value % 10);
}

std::string FourDigits(int value) {
  std::string digits = std::to_string(value);
  if (digits.size() < 4) {
    digits.insert(0, 4 - digits.size(), '0');
  }
  return digits;
}

}  // namespace

Bytes PowerLogRunHeader() {
  return Bytes(kCRLF) + Bytes(kCRLF) + Bytes(140, '-') + Bytes(kCRLF);
}

Bytes RightAligned(const Bytes& text, std::size_t n) {
  if (text.size() >= n) {
    return text.substr(text.size() - n);
  }
  return Bytes(n - text.size(), ' ') + text;
}

Bytes PowerLogLine(const PowerStatus& status, const std::tm& at) {
  // Widths count the file's characters, so the texts are cut after their conversion to 1252.
  const auto piece = [](const std::string& text, std::size_t n) {
    return RightAligned(Utf8ToCp1252(text), n);
  };
  Bytes line =
      TwoDigits(at.tm_mon + 1) + "-" + TwoDigits(at.tm_mday) + "-" + FourDigits(at.tm_year + 1900);
  line += " " + TwoDigits(at.tm_hour) + ":" + TwoDigits(at.tm_min) + ":" + TwoDigits(at.tm_sec);
  line += "  Akkuldg: " + piece(status.BatteryCapacity, 6);
  line += "  Akkuspg:" + piece(status.BatteryVoltage, 7);
  line += "  Netzteilspg: " + piece(status.OperationVoltage, 7);
  line += "  " + Utf8ToCp1252("Kapazität: ") + piece(status.BatteryCheckCapacity, 6);
  line += "  Temp.:" + piece(status.Temperature, 5);
  line += "  Ladebetrieb: " + Utf8ToCp1252(status.ChargeControllerState);
  line += kCRLF;
  return line;
}

PowerLog::PowerLog(Clock& clock, std::string path) : clock_(clock), path_(std::move(path)) {}

PowerLog::~PowerLog() {
  Close();
}

void PowerLog::BeginRun() {
  Close();
  auto file = std::make_unique<AppendFile>(path_);
  file->Append(PowerLogRunHeader());
  file_ = std::move(file);
}

void PowerLog::WriteStatusLine(const PowerStatus& status) {
  if (file_ == nullptr) {
    throw FileError("Datei lässt sich nicht schreiben: " + path_, FileFailure::kWrite);
  }
  // Date and time of day from one reading, so a line written at midnight cannot pair the old
  // day's date with the new day's time.
  file_->Append(PowerLogLine(status, clock_.LocalTime()));
}

void PowerLog::Close() {
  file_.reset();
}

}  // namespace kv
