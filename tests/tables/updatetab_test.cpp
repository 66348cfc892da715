/*
 * Drives the table update window without a screen and checks how its three boxes, the file
 * chooser, the Go text and the Start button depend on one another. Each test builds its own
 * UpdatetabRig, whose constructor already shows the window, then queues chooser answers, sets a
 * box and calls the window's load method. The box state has to be set before that call, because
 * the same call opens the chooser for a ticked box and only withdraws Start for an unticked one.
 * Results are read back from the window's fields, the chooser's record and the recorded messages.
 */
#include "tables/updatetab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "tables/table_fixtures.h"
#include "tables/updatetab_rig.h"

namespace kv {
namespace {

using test::TableData;
using test::UpdatetabRig;
using Strings = std::vector<std::string>;
using Table = TableKind;

// The last branch takes whatever is neither kMes nor kPar, so a new table kind needs its own
// branch here and in GoodFile and LoadingText.
CheckBox& Box(updatetab& w, Table t) {
  return t == Table::kMes ? w.ChMes : t == Table::kPar ? w.ChPar : w.ChZuo;
}

// Appends one answer instead of replacing the list, so the answers of earlier ticks must be used
// up by then, or this box would get one of theirs.
void Tick(UpdatetabRig& rig, Table t, const std::string& answer) {
  rig.chooser.answers.push_back(answer);
  Box(rig.window, t).checked = true;
  rig.window.LoadTableFile(t);
}

std::string GoodFile(Table t) {
  return TableData(t == Table::kMes ? "good.mes" : t == Table::kPar ? "good.par" : "good.zuo");
}

const char* LoadingText(Table t) {
  return t == Table::kMes   ? "Messstellentabelle wird geladen ..."
         : t == Table::kPar ? "Parameterliste wird geladen ..."
                            : "Zuordnungstabelle wird geladen ...";
}

TEST(UpdatetabTest, OpensWithUntickedBoxesAndStartDisabled) {
  UpdatetabRig rig("sim:KV3");
  EXPECT_EQ(rig.window.Caption, "Update Tabellen");
  EXPECT_FALSE(rig.window.ChMes.checked || rig.window.ChPar.checked || rig.window.ChZuo.checked);
  EXPECT_FALSE(rig.window.TabStart.enabled);
  EXPECT_EQ(rig.window.Go.text, "");
  // Opened again after a full load: everything is loaded anew.
  rig.LoadGood();
  ASSERT_TRUE(rig.window.TabStart.enabled);
  rig.ui.ShowModal(rig.window);
  EXPECT_FALSE(rig.window.ChMes.checked || rig.window.ChPar.checked || rig.window.ChZuo.checked);
  EXPECT_FALSE(rig.window.TabStart.enabled);
  EXPECT_EQ(rig.window.Go.text, "");
}

TEST(UpdatetabTest, ThreeFilesInAnyOrderEnableStart) {
  // next_permutation stops when it wraps round to ascending order, so all 3! = 6 orders are
  // covered only if the array starts out sorted.
  std::array<Table, 3> order{Table::kMes, Table::kPar, Table::kZuo};
  do {
    UpdatetabRig rig("sim:KV3");
    for (std::size_t i = 0; i < order.size(); ++i) {
      Tick(rig, order[i], GoodFile(order[i]));
      EXPECT_TRUE(Box(rig.window, order[i]).checked);
      EXPECT_EQ(rig.window.Go.text, std::string(LoadingText(order[i])) + " O.K.!");
      // Start must stay off after the first and second file and come on with the third, at index
      // 2.
      EXPECT_EQ(rig.window.TabStart.enabled, i == 2);
    }
    EXPECT_EQ(rig.window.MesTable, test::GoodMesTable());
    EXPECT_EQ(rig.window.ParTable, test::GoodParTable());
    EXPECT_EQ(rig.window.ZuoTable, test::GoodZuoTable());
    EXPECT_TRUE(rig.ui.messages.empty());
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST(UpdatetabTest, ChooserOpensWithTheBoxPatternAndNoProposedName) {
  UpdatetabRig rig("sim:KV3");
  // A path left over from an earlier choice, set so that the empty proposals below prove it is not
  // offered again.
  rig.settings.ChooserPath = "/somewhere/old.mes";
  rig.LoadGood();
  EXPECT_EQ(rig.chooser.filters, (Strings{"*.mes", "*.par", "*.zuo"}));
  EXPECT_EQ(rig.chooser.proposals, (Strings{"", "", ""}));
}

TEST(UpdatetabTest, UntickingABoxDisablesStartAndKeepsItsTable) {
  for (const Table t : {Table::kMes, Table::kPar, Table::kZuo}) {
    UpdatetabRig rig("sim:KV3");
    rig.LoadGood();
    Box(rig.window, t).checked = false;
    rig.window.LoadTableFile(t);
    EXPECT_FALSE(rig.window.TabStart.enabled);
    EXPECT_EQ(rig.window.Go.text, "");
    EXPECT_EQ(rig.chooser.filters.size(), 3u);  // no chooser for unticking
    // The tables outlive the untick, so Start has to follow the boxes and not merely whether the
    // tables hold data.
    EXPECT_FALSE(rig.window.MesTable.empty() || rig.window.ParTable.empty() ||
                 rig.window.ZuoTable.empty());
  }
}

TEST(UpdatetabTest, FailedLoadsUntickTheBox) {
  const std::string missing = TableData("no_such_file.par");
  const struct {
    const char* name;
    std::string answer;
    Strings messages;
  } cases[] = {
      {"cancelled", "", {}},
      {"unreadable", missing, {"Fehler beim Lesen der Datei: " + missing + "!"}},
      {"faulty", TableData("par_short_unit.par"), {}},  // the parser's own report, checked below
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UpdatetabRig rig("sim:KV3");
    rig.LoadGood();
    // Unticked by hand first, then ticked again: the earlier good table does not count.
    rig.window.ChPar.checked = false;
    rig.window.ChParClick();
    Strings go;
    // The loading text is gone again by the time the load returns, so it is caught in passing, at
    // each yield to the user interface.
    rig.ui.on_yield = [&] { go.push_back(rig.window.Go.text); };
    Tick(rig, Table::kPar, c.answer);
    EXPECT_FALSE(rig.window.ChPar.checked);
    EXPECT_FALSE(rig.window.TabStart.enabled);
    EXPECT_EQ(rig.window.Go.text, "");
    if (std::string(c.name) == "faulty") {
      ASSERT_EQ(rig.ui.messages.size(), 1u);
      // rfind with start position 0 can match only at the beginning, which makes this a prefix
      // test; the line number and the parser's wording stay open.
      EXPECT_EQ(rig.ui.messages[0].rfind("Fehler in Zeile ", 0), 0u);
    } else {
      EXPECT_EQ(rig.ui.messages, c.messages);
    }
    // The loading text showed only when there was a file to read.
    EXPECT_EQ(std::count(go.begin(), go.end(), "Parameterliste wird geladen ..."),
              c.answer.empty() ? 0 : 1);
  }
}

}  // namespace
}  // namespace kv
