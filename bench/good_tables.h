#pragma once
// The table window of the upload benchmarks, loaded with the good test tables through its own
// boxes, as a person would before "Update Start".

#include <string>

#include "support/chooser_stub.h"
#include "tables/updatetab.h"

namespace kv::bench {

inline void LoadGoodTables(updatetab& window, test::ChooserStub& chooser) {
  const std::string data = std::string(KV_TEST_DATA_DIR) + "/tables/";
  chooser.answers = {data + "good.mes", data + "good.par", data + "good.zuo"};
  window.Load();
  window.ChMes.checked = true;
  window.ChMesClick();
  window.ChPar.checked = true;
  window.ChParClick();
  window.ChZuo.checked = true;
  window.ChZuoClick();
}

}  // namespace kv::bench
