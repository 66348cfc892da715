/*
 * Sorts an identity by its leading characters, matching case exactly; shorter texts are compared
 * whole, so "?" gives kNone and "KV 9" gives kOtherKv.
 */
#include "link/device_model.h"

namespace kv {

std::string_view DeviceTypeOf(std::string_view ident) {
  return ident.substr(0, 4);
}

DeviceModel ModelOf(std::string_view ident) {
  const std::string_view type = DeviceTypeOf(ident);
  if (type == "KV 1") {
    return DeviceModel::kKv1;
  }
  if (type == "KV 2") {
    return DeviceModel::kKv2;
  }
  if (type == "KV 3") {
    return DeviceModel::kKv3;
  }
  return ident.substr(0, 3) == "KV " ? DeviceModel::kOtherKv : DeviceModel::kNone;
}

}  // namespace kv
