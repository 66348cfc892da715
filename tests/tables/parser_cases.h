#pragma once
// Runs a parser over tables of small faulty files and checks the one report of each.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table_fixtures.h"

namespace kv::test {

struct FaultCase {
  const char* name;
  std::vector<std::string> lines;  // the file's lines
  int line;                        // the line the report names
  std::string detail;
};

// The report for a case: its line's text, or "" when the line is the end marker's.
inline std::string ExpectedReport(const FaultCase& c) {
  const auto index = static_cast<std::size_t>(c.line - 1);
  const std::string text = index < c.lines.size() ? c.lines[index] + "\r" : "";
  return LineReport(c.line, c.detail, Cp1252ToUtf8(text));
}

template <typename Parser>
void ExpectFaults(Parser parse, const std::vector<FaultCase>& cases) {
  for (const FaultCase& c : cases) {
    FakeClock clock;
    RecordingUi ui(clock);
    Bytes text;
    for (const std::string& line : c.lines) {
      text += line + "\r";
    }
    EXPECT_EQ(parse(text, ui), "") << c.name;
    ASSERT_EQ(ui.messages.size(), 1u) << c.name;
    EXPECT_EQ(ui.messages[0], ExpectedReport(c)) << c.name;
  }
}

// The table of a good file, and that it gave no message.
template <typename Parser>
Bytes ParseGood(Parser parse, std::initializer_list<std::string_view> lines) {
  FakeClock clock;
  RecordingUi ui(clock);
  const Bytes table = parse(TableText(lines), ui);
  EXPECT_TRUE(ui.messages.empty()) << (ui.messages.empty() ? "" : ui.messages[0]);
  return table;
}

inline std::string Framing(const std::string& sentence) {
  return sentence + "\" eingerahmt sein!";
}

}  // namespace kv::test
