/*
 * Turns the reason a port failed into a message in two steps: PortFailureOfErrno groups system
 * error numbers into a PortFailure, and PortFailureText gives the German text for it. kAlreadyOpen
 * has a text but no error number leads to it, so it has to be set by other code.
 */
#include "link/port_failure.h"

#include <cerrno>

namespace kv {

std::string PortFailureText(PortFailure failure) {
  switch (failure) {
    case PortFailure::kNotFound:
      return "Datei oder Verzeichnis nicht gefunden";
    case PortFailure::kNoPermission:
      return "Keine Berechtigung (Gruppe dialout?)";
    case PortFailure::kBusy:
      return "Das Gerät oder die Ressource ist belegt";
    case PortFailure::kAlreadyOpen:
      return "Die Schnittstelle ist bereits geöffnet";
    case PortFailure::kNotSerial:
      return "Das Gerät ist keine serielle Schnittstelle";
    case PortFailure::kUnsupported:
      return "Die Leitungseinstellung wird vom Gerät nicht unterstützt";
    case PortFailure::kGone:
      return "Das Gerät ist nicht mehr erreichbar";
    case PortFailure::kTimeout:
      return "Zeitüberschreitung";
    // Leaves the switch for the general text below. Without a default, compilers can warn when a
    // new enumerator has no case.
    case PortFailure::kUnknown:
      break;
  }
  return "Unbekannter Fehler";
}

PortFailure PortFailureOfErrno(int error_number) {
  switch (error_number) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return PortFailure::kNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return PortFailure::kNoPermission;
    case EBUSY:
    case EAGAIN:
      return PortFailure::kBusy;
    case ENOTTY:
    case EISDIR:
      return PortFailure::kNotSerial;
    case EINVAL:
      return PortFailure::kUnsupported;
    case EIO:
      return PortFailure::kGone;
    case ETIMEDOUT:
      return PortFailure::kTimeout;
    // Any number not listed, 0 included, ends up here.
    default:
      return PortFailure::kUnknown;
  }
}

}  // namespace kv
