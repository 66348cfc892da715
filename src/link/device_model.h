#pragma once
// The device's model as its identity names it: the first four characters of DeviceIdent
// ("KV 1", "KV 2", "KV 3"), the software level after a separator.

#include <string_view>

namespace kv {

enum class DeviceModel {
  kNone,  // no identity ("?"), or one that does not begin with "KV "
  kKv1,
  kKv2,
  kKv3,
  kOtherKv,  // "KV " followed by a type this program does not know
};

DeviceModel ModelOf(std::string_view ident);

// Any Kelvane with an identity: the table upload accepts every one of them.
inline bool IsKelvane(DeviceModel model) {
  return model != DeviceModel::kNone;
}

// The device type as the identity spells it (its first four characters), for a person to read.
std::string_view DeviceTypeOf(std::string_view ident);

}  // namespace kv
