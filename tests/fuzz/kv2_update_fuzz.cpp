// The KV II program update with the device's answers from the input (see line_fuzz.h): a KV 2
// on its dialogue line or still in update mode.

#include "line_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using kv::test::Procedure;
  static const std::vector<kv::test::UpdateSetup> setups = {
      {Procedure::kKv2Program, "sim:KV2"},
      {Procedure::kKv2Program, "sim:KV2?mode=update"},
  };
  return kv::fuzz::FuzzUpdateLine(data, size, setups);
}
