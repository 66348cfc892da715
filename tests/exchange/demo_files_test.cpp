// The demo's simulated devices serve the points of the demo's measuring-point table.
#include <gtest/gtest.h>

#include <set>

#include "exchange/measured_values.h"
#include "sim/sim_values.h"
#include "support/fake_clock.h"
#include "support/recording_ui.h"
#include "tables/mes_table.h"
#include "tables/table_reader.h"

namespace kv {
namespace {

const std::string kDemo = std::string(KV_TEST_DATA_DIR) + "/../../demo/";

TEST(DemoFiles, EveryServedPointHasADesignation) {
  test::FakeClock clock;
  test::RecordingUi ui(clock);
  const Bytes table = ParseMesTable(LoadTableText(kDemo + "DEMO.mes"), ui);
  // Problems in the table arrive as messages on the ui, so an empty list means it was read without
  // complaint.
  ASSERT_TRUE(ui.messages.empty()) << ui.messages.front();
  const Bytes names = PointNamesOf(table);
  std::set<Bytes> points;
  // A record is 13 bytes, number (8) and designation (5). Adding to i instead of subtracting from
  // size() avoids unsigned wrap-around on empty names.
  for (std::size_t i = 0; i + 13 <= names.size(); i += 13) {
    points.insert(names.substr(i, 8));
  }
  std::string error;
  const auto values = ReadSimValues(kDemo + "werte.txt", &error);
  ASSERT_TRUE(values) << error;
  ASSERT_FALSE(values->empty());
  std::set<Bytes> served;
  for (const SimValue& v : *values) {
    EXPECT_EQ(points.count(v.point), 1u) << v.point;
    served.insert(v.point);
  }
  // The loop catches a served point missing from the table; this also catches a table point that
  // no device serves.
  EXPECT_EQ(served, points);
}

}  // namespace
}  // namespace kv
