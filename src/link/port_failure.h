#pragma once
// Why a serial port did not open, in German as the program says it everywhere: the system's own
// texts come in English (or in the language of a locale that may not be installed), so the
// common reasons are named here.

#include <string>

namespace kv {

enum class PortFailure {
  kNotFound,      // no such device
  kNoPermission,  // the user may not open it
  kBusy,          // another program holds it
  kAlreadyOpen,
  kNotSerial,    // the device is no serial port
  kUnsupported,  // the line settings are not possible there
  kGone,         // the device went away
  kTimeout,
  kUnknown,
};

std::string PortFailureText(PortFailure failure);

// The failure an errno value of open() or of a terminal call means.
PortFailure PortFailureOfErrno(int error_number);

}  // namespace kv
