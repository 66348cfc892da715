#pragma once
// What the Qt serial port does not do itself, on the port's own descriptor or handle
// (serial_line_posix.cpp, serial_line_win32.cpp).

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// A QSerialPort::handle() of either platform.
using NativePortHandle = std::intptr_t;

// Whether the port is a Unix98 pseudo-terminal's slave (Linux); false elsewhere.
bool IsPseudoTerminal(NativePortHandle handle);
// Clears the odd-parity flag of a line without parity. A line without parity ignores the flag,
// and Qt leaves it set when it turns parity off, but a pseudo-terminal shows it to the program
// at its other end (whose device tells lines apart by it). Nothing to do on Windows.
void ClearOddParityFlag(NativePortHandle handle);
// Whether this process may open the device for reading and writing by its permissions (so a port
// that refuses the opening anyway is held by another program).
bool MayReadAndWrite(const std::string& device);
// Waits until the bytes written to the port are on the wire.
void DrainOutput(NativePortHandle handle);

#if !defined(_WIN32)
// Hands all the bytes to the driver with plain writes on the port's descriptor, waiting for room
// while its buffer is full, up to limit_ms in all. False with errno set when a write fails or
// the limit passed (ETIMEDOUT). (On Windows the Qt port runs its handle with overlapped I/O, so
// its writes go through Qt there.)
bool WriteAll(NativePortHandle handle, std::string_view bytes, int limit_ms);
#endif

// Whether the line has hung up: a pulled USB adapter, the far end of a pseudo-terminal closed.
// Does not wait; false where the platform cannot tell.
bool HungUp(NativePortHandle handle);

}  // namespace kv
