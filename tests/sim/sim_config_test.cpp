/*
 * Pins down how a simulator name such as "sim:KV3?line=4800E&silent=2" is parsed into a
 * configuration: model, line settings, identity and a list of faults. The tests work on the parsed
 * values alone, with no device or port running. Valid names are checked field by field, malformed
 * and out-of-range ones must give no configuration and, where an error string is passed in the
 * malformed cases, a message. ParseSimName's second argument decides whether the "sim:" prefix is
 * required, and IsSimName only tells such names from port paths.
 */
#include "sim/sim_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

TEST(SimName, ModelAndLine) {
  struct Case {
    const char* name;
    SimModel model;
    int baud;
    char parity;
  };
  // Without a line option the settings are 9600 E. Model and parity letters are taken in either
  // case, and the parity is stored in upper case: "2400o" gives 'O'.
  for (const Case& c :
       {Case{"sim:KV3", SimModel::kKv3, 9600, 'E'}, Case{"sim:KV2", SimModel::kKv2, 9600, 'E'},
        Case{"sim:kv1", SimModel::kKv1, 9600, 'E'},
        Case{"sim:KV3?line=4800E", SimModel::kKv3, 4800, 'E'},
        Case{"sim:KV2?line=19200O", SimModel::kKv2, 19200, 'O'},
        Case{"sim:KV1?line=2400o", SimModel::kKv1, 2400, 'O'}}) {
    SCOPED_TRACE(c.name);
    const auto config = ParseSimName(c.name);
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->model, c.model);
    EXPECT_EQ(config->line.baud, c.baud);
    EXPECT_EQ(config->line.parity, c.parity);
    EXPECT_EQ(config->line.data_bits, 7);
    EXPECT_EQ(config->line.stop_bits, 1);
    EXPECT_TRUE(config->has_identity);
    EXPECT_TRUE(config->faults.empty());
  }
}

TEST(SimName, IdentityOptions) {
  EXPECT_EQ(ParseSimName("sim:KV3")->Identity(), "KV 3 SW 3.40 27.05.08");
  EXPECT_EQ(ParseSimName("sim:KV2")->Identity(), "KV 2 SW 2.31 02.11.01");
  EXPECT_EQ(ParseSimName("sim:KV1")->Identity(), "KV 1 SW 1.07 14.03.97");
  // With the five characters of "KV 3 " in front, 16 characters of level make the 21-character
  // identity compared above.
  for (SimModel model : {SimModel::kKv1, SimModel::kKv2, SimModel::kKv3}) {
    EXPECT_EQ(DefaultSoftwareLevel(model).size(), 16u);
  }
  EXPECT_FALSE(ParseSimName("sim:KV3?ident=none")->has_identity);
  // Percent escapes are decoded before the level is stored: "V%2042%25" becomes "V 42%".
  EXPECT_EQ(ParseSimName("sim:KV3?level=V%2042%25")->Identity(), "KV 3 V 42%");
  // An empty level is accepted, unlike an empty step list; the blank after the model stays.
  EXPECT_EQ(ParseSimName("sim:KV3?level=")->Identity(), "KV 3 ");
}

TEST(SimName, Faults) {
  const auto config = ParseSimName(
      "sim:KV3?silent=2&extra=1&garbage=3,5:%7Fz&wait=4:3&refuse=*&drop=9&openfail=1,2"
      "&extra=6:%0D");
  ASSERT_TRUE(config.has_value());
  const auto& f = config->faults;
  // Faults keep the order of the name, and a repeated option adds an entry instead of replacing
  // the first: the two "extra" options land at 1 and 7. The indices below rely on this.
  ASSERT_EQ(f.size(), 8u);
  EXPECT_EQ(f[0].kind, SimFaultKind::kSilent);
  EXPECT_EQ(f[0].steps, std::vector<int>{2});
  EXPECT_EQ(f[1].kind, SimFaultKind::kExtra);
  // "extra" without a text falls back to "K", as "garbage" falls back to "X?#" at the end of this
  // test.
  EXPECT_EQ(f[1].text, "K");
  EXPECT_EQ(f[2].kind, SimFaultKind::kGarbage);
  EXPECT_EQ(f[2].steps, (std::vector<int>{3, 5}));
  EXPECT_EQ(f[2].text,
            "\x7f"
            "z");
  EXPECT_EQ(f[3].kind, SimFaultKind::kNotYet);
  // In "wait=4:3" the number before the colon is the step and the one after it the count.
  EXPECT_EQ(f[3].count, 3);
  EXPECT_EQ(f[4].kind, SimFaultKind::kRefuse);
  // "*" is stored as an empty step list, which AppliesTo takes as every step. Code that reads the
  // steps directly must not treat empty as "no step".
  EXPECT_TRUE(f[4].steps.empty());
  EXPECT_TRUE(f[4].AppliesTo(1));
  EXPECT_TRUE(f[4].AppliesTo(1000));
  EXPECT_EQ(f[5].kind, SimFaultKind::kDrop);
  EXPECT_EQ(f[6].kind, SimFaultKind::kOpenFail);
  EXPECT_EQ(f[7].text, "\r");
  EXPECT_TRUE(f[2].AppliesTo(5));
  EXPECT_FALSE(f[2].AppliesTo(4));
  EXPECT_EQ(ParseSimName("sim:KV3?garbage=1")->faults[0].text, "X?#");
}

TEST(SimName, Malformed) {
  // Each name breaks one rule of the syntax, such as a missing prefix, an empty option, step 0
  // (steps count from 1), a missing or non-numeric count, a text where none is allowed, or a
  // broken escape.
  for (const char* name : {"KV3",
                           "sim:",
                           "sim:KV4",
                           "sim:KV 3",
                           "sim:KV3?",
                           "sim:KV3?line=1200E",
                           "sim:KV3?line=9600N",
                           "sim:KV3?line=9600",
                           "sim:KV3?silent",
                           "sim:KV3?silent=",
                           "sim:KV3?silent=0",
                           "sim:KV3?silent=1,,2",
                           "sim:KV3?silent=x",
                           "sim:KV3?wait=2",
                           "sim:KV3?wait=2:x",
                           "sim:KV3?refuse=1:R",
                           "sim:KV3?ident=yes",
                           "sim:KV3?level=%4",
                           "sim:KV3?level=%zz",
                           "sim:KV3?colour=red",
                           "sim:KV3?line=4800E&&silent=1",
                           "sim:KV3?mode=dialogue",
                           "sim:KV3?delay=2",
                           "sim:KV3?badcheck=2:x"}) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_FALSE(ParseSimName(name, true, &error).has_value());
    // A refusal must also say why, since callers show this text to the user.
    EXPECT_FALSE(error.empty());
  }
}

TEST(SimName, UpdateModeOptions) {
  const auto config = ParseSimName("sim:KV2?mode=update&delay=2:1500&badcheck=4&corrupt=6,8");
  ASSERT_TRUE(config.has_value());
  EXPECT_TRUE(config->starts_in_update_mode);
  EXPECT_FALSE(ParseSimName("sim:KV2")->starts_in_update_mode);
  const auto& f = config->faults;
  // Four options give three faults: the mode sets a flag of its own and takes no place in the
  // list.
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0].kind, SimFaultKind::kDelay);
  EXPECT_EQ(f[0].count, 1500);
  EXPECT_EQ(f[1].kind, SimFaultKind::kBadCheck);
  EXPECT_EQ(f[2].kind, SimFaultKind::kCorrupt);
  EXPECT_EQ(f[2].steps, (std::vector<int>{6, 8}));
}

// Every number and text of the fault script has a bound; the bound itself is accepted.
TEST(SimName, BoundsOfTheFaultScript) {
  // Exactly as long as the limit, so one more character, plain or escaped as "%41", must tip a
  // text over it.
  const std::string long_text(kSimMaxText, 'x');
  struct Case {
    std::string name;
    bool accepted;
  };
  // Pairs of limit and limit plus one catch an off-by-one. The larger numbers catch overflow:
  // 4294967297 is 2^32 + 1 and would wrap to the valid step 1 in 32 bits, and the twenty nines do
  // not fit in 64 bits.
  const std::vector<Case> cases = {
      {"sim:KV3?wait=2:1000000", true},
      {"sim:KV3?wait=2:1000001", false},
      {"sim:KV3?wait=2:100000000", false},
      {"sim:KV3?wait=2:99999999999999999999", false},
      {"sim:KV3?wait=2:-1", false},
      {"sim:KV3?delay=2:86400000", true},
      {"sim:KV3?delay=2:86400001", false},
      {"sim:KV3?silent=1000000000", true},
      {"sim:KV3?silent=1000000001", false},
      {"sim:KV3?openfail=1,4294967297", false},
      {"sim:KV3?extra=1:" + long_text, true},
      {"sim:KV3?extra=1:" + long_text + "x", false},
      {"sim:KV3?garbage=1:" + long_text + "%41", false},
      {"sim:KV3?level=" + long_text, true},
      {"sim:KV3?level=" + long_text + "x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.substr(0, 40));
    std::string error;
    EXPECT_EQ(ParseSimName(c.name, true, &error).has_value(), c.accepted) << error;
  }
}

TEST(SimName, PrefixOptionalForTheProgram) {
  EXPECT_FALSE(ParseSimName("KV2?line=4800O").has_value());
  const auto config = ParseSimName("KV2?line=4800O", false);
  ASSERT_TRUE(config.has_value());
  EXPECT_EQ(config->model, SimModel::kKv2);
  EXPECT_EQ(config->line.parity, 'O');
  // With false the prefix is optional, not forbidden.
  EXPECT_TRUE(ParseSimName("sim:KV2", false).has_value());
  EXPECT_TRUE(IsSimName("sim:KV3"));
  EXPECT_FALSE(IsSimName("/dev/ttyS0"));
  // The prefix must be in lower case, although the model after it may be in either.
  EXPECT_FALSE(IsSimName("SIM:KV3"));
}

}  // namespace
}  // namespace kv
