#include "tables/device_charset.h"

namespace kv {

unsigned DeviceCode(unsigned file_code) {
  switch (file_code) {
    case 131:  // â in the DOS code pages, still found in old files
    case 226:
      return 28;
    case 133:  // à in the DOS code pages
    case 224:
      return 29;
    case 176:
      return 31;
    case 196:
      return 91;
    case 214:
      return 92;
    case 220:
      return 93;
    case 223:
      return 126;
    case 228:
      return 123;
    case 246:
      return 124;
    case 252:
      return 125;
    default:
      return file_code;
  }
}

bool DeviceCodeAllowed(unsigned device_code) {
  return (device_code >= 28 && device_code <= 33) || device_code == 35 || device_code == 37 ||
         (device_code >= 42 && device_code <= 93) || device_code == 95 ||
         (device_code >= 97 && device_code <= 126);
}

}  // namespace kv
