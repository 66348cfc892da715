#pragma once
// What the Qt serial port does not do itself, on the port's own descriptor or handle
// (serial_line_posix.cpp, serial_line_win32.cpp).

#include <cstdint>

namespace kv {

// A QSerialPort::handle() of either platform.
using NativePortHandle = std::intptr_t;

// Whether the port is a Unix98 pseudo-terminal's slave (Linux); false elsewhere.
bool IsPseudoTerminal(NativePortHandle handle);
// Waits until the bytes written to the port are on the wire.
void DrainOutput(NativePortHandle handle);

}  // namespace kv
