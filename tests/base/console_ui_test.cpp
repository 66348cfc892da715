/*
 * Drives ConsoleUi with string streams in place of a terminal and compares what it prints and what
 * Confirm returns. The event pump it is given does nothing here.
 */
#include "base/console_ui.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kv {
namespace {

class NullPump : public EventPump {
 public:
  void Yield(double) override {}
};

TEST(ConsoleUi, BoxesPrintWithNewlinesAndAnEmptyLineAfter) {
  NullPump pump;
  std::ostringstream err;
  std::istringstream in;
  ConsoleUi ui(pump, err, in, {});
  ui.Message("Zeile 1\r\nZeile 2\rZeile 3");
  // A \r\n pair, a lone \r and a lone \n each come out as one newline, so \r\n\n gives two.
  ui.Message("Information zu diesem Programm:\r\n\nVersionsnummer: 4.00");
  EXPECT_EQ(err.str(),
            "Zeile 1\nZeile 2\nZeile 3\n\n"
            "Information zu diesem Programm:\n\nVersionsnummer: 4.00\n\n");
}

TEST(ConsoleUi, ConfirmIsOkWithYesAndCancelWithoutATerminal) {
  NullPump pump;
  struct Case {
    // The first option confirms with nothing typed. The second decides whether a typed answer
    // counts: the same "o" confirms with it and cancels without it.
    ConsoleUi::Options options;
    std::string typed;
    bool expected;
  };
  const Case cases[] = {
      {{true, false}, "", true},
      {{false, false}, "o\n", false},
      {{false, true}, "o\n", true},
      {{false, true}, "\n", false},
      {{false, true}, "abbrechen\n", false},
  };
  for (const Case& c : cases) {
    std::ostringstream err;
    std::istringstream in(c.typed);
    ConsoleUi ui(pump, err, in, c.options);
    EXPECT_EQ(ui.Confirm("Weiter?"), c.expected) << c.typed;
    // The question is printed in each case, also when the answer is already settled.
    EXPECT_EQ(err.str().rfind("Weiter?\n\n", 0), 0u);
  }
}

}  // namespace
}  // namespace kv
