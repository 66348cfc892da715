// The table upload with the device's answers from the input (see line_fuzz.h): a KV 1, KV 2 or
// KV 3 on its dialogue line, or a KV 3 still in update mode.

#include "line_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using kv::test::Procedure;
  static const std::vector<kv::test::UpdateSetup> setups = {
      {Procedure::kTables, "sim:KV1"},
      {Procedure::kTables, "sim:KV2"},
      {Procedure::kTables, "sim:KV3"},
      {Procedure::kTables, "sim:KV3?mode=update"},
  };
  return kv::fuzz::FuzzUpdateLine(data, size, setups);
}
