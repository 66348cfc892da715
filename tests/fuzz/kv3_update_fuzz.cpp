// The KV III program update with the device's answers from the input (see line_fuzz.h): a KV 3
// on its dialogue line (the update always runs the connection test first).

#include "line_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using kv::test::Procedure;
  static const std::vector<kv::test::UpdateSetup> setups = {
      {Procedure::kKv3Program, "sim:KV3"},
  };
  return kv::fuzz::FuzzUpdateLine(data, size, setups);
}
