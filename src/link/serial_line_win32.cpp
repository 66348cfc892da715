// The serial line on the Windows calls.
#include <windows.h>

#include "link/serial_line.h"

namespace kv {

bool IsPseudoTerminal(NativePortHandle /*handle*/) {
  return false;
}

void ClearOddParityFlag(NativePortHandle /*handle*/) {}

bool MayReadAndWrite(const std::string& /*device*/) {
  // Windows tells a port held by another program by its own error.
  return true;
}

void DrainOutput(NativePortHandle handle) {
  // On a communications port this returns when the driver's transmit buffer is empty.
  ::FlushFileBuffers(reinterpret_cast<HANDLE>(handle));
}

bool HungUp(NativePortHandle) {
  // A pulled adapter shows as a failing read or write there.
  return false;
}

}  // namespace kv
