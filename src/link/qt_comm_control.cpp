#include "link/qt_comm_control.h"

#include <QCoreApplication>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <thread>

#include "base/errors.h"
#include "link/line_settings.h"
#include "link/port_failure.h"
#include "link/port_map.h"
#include "link/serial_line.h"

namespace kv {
namespace {

QSerialPort::Parity ToQtParity(char parity) {
  switch (parity) {
    case 'E':
      return QSerialPort::EvenParity;
    case 'O':
      return QSerialPort::OddParity;
    case 'M':
      return QSerialPort::MarkParity;
    case 'S':
      return QSerialPort::SpaceParity;
    default:
      return QSerialPort::NoParity;
  }
}

QSerialPort::StopBits StopBitsOf(const LineSettings& line) {
  return line.stop_bits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop;
}

// How long a write may wait for the driver to take its bytes.
constexpr int kWriteLimitMs = 2000;

}  // namespace

namespace {

NativePortHandle Native(QSerialPort& port) {
#if defined(Q_OS_WIN)
  return reinterpret_cast<NativePortHandle>(port.handle());
#else
  return static_cast<NativePortHandle>(port.handle());
#endif
}

}  // namespace

QtCommControl::QtCommControl(std::string device) : device_(std::move(device)) {
#if defined(Q_OS_WIN)
  port_.setPortName(QString::fromStdString(WindowsPortPath(device_)));
#else
  port_.setPortName(QString::fromStdString(device_));
#endif
}

QtCommControl::~QtCommControl() {
  if (port_.isOpen()) {
    port_.close();
  }
}

std::string QtCommControl::Reason(int error_number) const {
  PortFailure failure = PortFailure::kUnknown;
  switch (port_.error()) {
    case QSerialPort::DeviceNotFoundError:
      failure = PortFailure::kNotFound;
      break;
    case QSerialPort::PermissionError:
      // Qt says so for a port another program holds (its lock file) as well.
#if defined(Q_OS_UNIX)
      failure = MayReadAndWrite(device_) ? PortFailure::kBusy : PortFailure::kNoPermission;
#else
      failure = PortFailure::kBusy;
#endif
      break;
    case QSerialPort::OpenError:
      failure = PortFailure::kAlreadyOpen;
      break;
    case QSerialPort::UnsupportedOperationError:
      // Qt says so for a device that is no terminal at all (a plain file) as well.
      failure = error_number == ENOTTY ? PortFailure::kNotSerial : PortFailure::kUnsupported;
      break;
    case QSerialPort::ResourceError:
      failure = PortFailure::kGone;
      break;
    case QSerialPort::TimeoutError:
      failure = PortFailure::kTimeout;
      break;
    default:
      failure = PortFailureOfErrno(error_number);
      break;
  }
  if (failure == PortFailure::kUnknown) {
    return PortFailureText(failure) + " (" + port_.errorString().toStdString() + ")";
  }
  return PortFailureText(failure);
}

void QtCommControl::Fail(const char* what) {
  const std::string reason = Reason(errno);
  if (port_.isOpen()) {
    port_.close();
  }
  throw PortError(std::string(what) + " " + device_ + ": " + reason);
}

void QtCommControl::SetSettings(std::string_view settings) {
  const std::optional<LineSettings> line = ParseLineSettings(settings);
  if (!line) {
    throw PortError("Ungültige Leitungseinstellung: " + std::string(settings));
  }
  if (port_.isOpen()) {
    WaitOnWire();
  }
  settings_ = std::string(settings);
  character_seconds_ = CharacterTime(*line);
  if (port_.isOpen()) {
    Apply();
  }
}

void QtCommControl::SetCommPort(int /*port*/) {
  // The device was chosen by name when this control was made.
}

bool QtCommControl::IsOpen() const {
  return port_.isOpen();
}

bool QtCommControl::IsPseudoTerminal() {
#if defined(Q_OS_LINUX)
  return kv::IsPseudoTerminal(Native(port_));
#else
  return false;
#endif
}

void QtCommControl::Apply() {
  // The port holds what it has applied (a setting it refused is not taken); only what differs
  // goes to the driver, each setting costing a few calls of it.
  const auto line = ParseLineSettings(settings_);
  if (port_.baudRate() != line->baud && !port_.setBaudRate(line->baud)) {
    Fail("Einstellung fehlgeschlagen");
  }
  // A pseudo-terminal keeps neither data bits nor parity enable (odd parity it keeps), and
  // reports their change as refused, so the port does not hold what the terminal has: there
  // both are always sent, and left as the terminal takes them.
  const bool lenient = pty_;
  const auto bits = static_cast<QSerialPort::DataBits>(line->data_bits);
  const bool bits_ok = (!lenient && port_.dataBits() == bits) || port_.setDataBits(bits);
  if (!bits_ok && !lenient) {
    Fail("Einstellung fehlgeschlagen");
  }
  const QSerialPort::Parity parity = ToQtParity(line->parity);
  const bool parity_ok = (!lenient && port_.parity() == parity) || port_.setParity(parity);
  if (!parity_ok && !lenient) {
    Fail("Einstellung fehlgeschlagen");
  }
  if (!bits_ok || !parity_ok) {
    port_.clearError();
  }
  if (lenient && parity == QSerialPort::NoParity) {
    ClearOddParityFlag(Native(port_));
  }
  const QSerialPort::StopBits stop = StopBitsOf(*line);
  const bool ok = (port_.stopBits() == stop || port_.setStopBits(stop)) &&
                  (port_.flowControl() == QSerialPort::NoFlowControl ||
                   port_.setFlowControl(QSerialPort::NoFlowControl));
  if (!ok) {
    Fail("Einstellung fehlgeschlagen");
  }
}

void QtCommControl::Open() {
  if (port_.isOpen()) {
    return;
  }
  // A failure of an earlier opening must not name this one's.
  port_.clearError();
  // The whole line is applied as the port opens, in one change of the terminal; a setting the
  // driver adjusts there (a pseudo-terminal keeps neither data bits nor parity enable) is held
  // as asked and left as the terminal has it, as Apply leaves it later.
  const auto line = ParseLineSettings(settings_);
  port_.setBaudRate(line->baud);
  port_.setDataBits(static_cast<QSerialPort::DataBits>(line->data_bits));
  port_.setParity(ToQtParity(line->parity));
  port_.setStopBits(StopBitsOf(*line));
  port_.setFlowControl(QSerialPort::NoFlowControl);
  if (!port_.open(QIODevice::ReadWrite)) {
    throw PortOpenError(device_, Reason(errno));
  }
  pty_ = IsPseudoTerminal();
  port_.setDataTerminalReady(dtr_);
  port_.clear(QSerialPort::AllDirections);
}

void QtCommControl::WaitOnWire() {
  // A real port's drain waits until the bytes are on the wire; a pseudo-terminal's returns at
  // once, and the program at its other end learns the line settings only when it reads. So a
  // close or a change of settings waits the bytes' line time there, as a line would take it.
  if (!pty_) {
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  if (now < on_wire_until_) {
    std::this_thread::sleep_for(on_wire_until_ - now);
  }
}

void QtCommControl::Close() {
  if (port_.isOpen()) {
    WaitOnWire();
    port_.close();
  }
}

void QtCommControl::Write(std::string_view bytes) {
  if (!port_.isOpen()) {
    throw PortError("Port ist nicht geöffnet: " + device_);
  }
#if defined(Q_OS_WIN)
  const qint64 size = static_cast<qint64>(bytes.size());
  if (port_.write(bytes.data(), size) != size) {
    Fail("Senden fehlgeschlagen");
  }
  while (port_.bytesToWrite() > 0) {
    if (!port_.waitForBytesWritten(kWriteLimitMs)) {
      Fail("Senden fehlgeschlagen");
    }
  }
#else
  // Straight to the driver: the port's own write buffer would first enable a write notifier and
  // wake the event loop, then wait for it, and disable it again, for every block's "S" and frame.
  if (!WriteAll(Native(port_), bytes, kWriteLimitMs)) {
    Fail("Senden fehlgeschlagen");
  }
#endif
  // The driver may still hold the bytes; wait until they are on the wire, so that a close or a
  // change of line settings right after cannot cut them off.
  DrainOutput(Native(port_));
  if (pty_) {
    const auto line_time =
        std::chrono::duration<double>(static_cast<double>(bytes.size()) * character_seconds_);
    on_wire_until_ = std::max(on_wire_until_, std::chrono::steady_clock::now()) +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(line_time);
  }
}

Bytes QtCommControl::ReadAll() {
  if (!port_.isOpen()) {
    throw PortError("Port ist nicht geöffnet: " + device_);
  }
  if (port_.error() == QSerialPort::ResourceError) {
    Fail("Verbindung unterbrochen");
  }
  const QByteArray data = port_.readAll();
  if (data.isEmpty() && HungUp()) {
    // The adapter was pulled or the far end of the terminal closed: nothing will come any more,
    // so the wait that asked ends now instead of at its time-out.
    throw PortError("Verbindung unterbrochen " + device_);
  }
  if (pty_ && !data.isEmpty()) {
    // An answer came, so the program at the other end has read what went before it.
    on_wire_until_ = std::min(on_wire_until_, std::chrono::steady_clock::now());
  }
  return Bytes(data.constData(), static_cast<std::size_t>(data.size()));
}

bool QtCommControl::HungUp() {
  // The notifier that woke the wait has seen the hang-up; the port itself may not report it.
  return kv::HungUp(static_cast<NativePortHandle>(port_.handle()));
}

void QtCommControl::SetDtr(bool on) {
  dtr_ = on;
  if (port_.isOpen() && !port_.setDataTerminalReady(on)) {
    // A port without the line (a pseudo-terminal) still carries data: it stays open.
    const std::string detail = port_.errorString().toStdString();
    port_.clearError();
    throw PortError("DTR fehlgeschlagen " + device_ + ": " + detail);
  }
}

}  // namespace kv
