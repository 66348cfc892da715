// kvtool query: the queries of the data exchange window on the line in KV.CFG.
#include <charconv>
#include <ostream>

#include "exchange/datenaustausch.h"
#include "kvtool/commands.h"
#include "kvtool/json_line.h"

namespace kv {
namespace {

// A text box's text with its line breaks as newlines.
std::string AsLines(const std::string& text) {
  // CR LF and a lone CR each become one newline, and a lone LF passes through: "a\r\nb\rc" gives
  // "a\nb\nc".
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      // The LF of a CR LF pair is skipped, otherwise each break would leave an empty line behind
      // it.
      if (i + 1 < text.size() && text[i + 1] == '\n') {
        ++i;
      }
    } else {
      out += text[i];
    }
  }
  return out;
}

// Accepts the text only if all of it is a decimal number from 1 up. "3" gives 3; "", "0", "3x" and
// a number too large for int give nullopt.
std::optional<int> Count(const std::string& text) {
  int n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size() || n < 1) {
    return std::nullopt;
  }
  return n;
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  // A text of blanks only has no first character to cut from, and substr with npos would throw.
  if (first == std::string::npos) {
    return "";
  }
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// One displayed row as a JSON object: its entries, each as shown and, when it carries a
// measuring point ("00004711: 0003    1.08", "   Tank : 0017   12.34"), split into point (number
// or designation), parameter and value.
std::string RowJson(int number, const std::string& row) {
  // The opening bracket is already in the string, so a size above 1 later means that an entry
  // precedes and a comma is due.
  std::string entries = "[";
  std::size_t start = 0;
  while (start < row.size()) {
    std::size_t end = row.find('|', start);
    if (end == std::string::npos) {
      end = row.size();
    }
    const std::string entry = row.substr(start, end - start);
    start = end + 1;
    // Blank cells between two bars are dropped, so the array can have fewer elements than the row
    // has cells, or none.
    if (Trimmed(entry).empty()) {
      continue;
    }
    JsonLine fields;
    fields.Text("text", entry);
    // The first colon ends the point. "00004711: 0003    1.08" gives the point "00004711" and the
    // rest "0003    1.08"; the blank at index 4 then separates parameter "0003" from value "1.08".
    // An entry without a colon keeps only its text.
    const std::size_t colon = entry.find(':');
    if (colon != std::string::npos) {
      const std::string rest = Trimmed(entry.substr(colon + 1));
      const std::size_t gap = rest.find(' ');
      // With no blank in the rest, substr(0, npos) takes all of it as the parameter and the value
      // stays empty.
      fields.Text("messstelle", Trimmed(entry.substr(0, colon)))
          .Text("parameter", rest.substr(0, gap))
          .Text("messwert", gap == std::string::npos ? "" : Trimmed(rest.substr(gap)));
    }
    entries += (entries.size() > 1 ? ", " : "") + fields.Object();
  }
  JsonLine line;
  return line.Integer("zeile", number).Raw("eintraege", entries + "]").Line();
}

}  // namespace

int RunQuery(Tool& tool, const CommandArgs& args) {
  const std::vector<std::string>& kinds = args.positionals;
  // The length is tested before the letter is read, so an empty argument never reaches [0].
  // Lower-case letters are refused.
  if (kinds.size() != 1 || kinds[0].size() != 1 ||
      std::string_view("ZJPT").find(kinds[0][0]) == std::string_view::npos) {
    tool.err << "kvtool query: Z, J, P oder T erwartet\n";
    return UsageError(tool);
  }
  const char kind = kinds[0][0];
  std::optional<int> cycles;
  if (const auto given = args.Value("cycles")) {
    // An absent --cycles leaves the optional empty, which later selects the single collective
    // query instead of the cyclic one.
    cycles = Count(*given);
    if (!cycles || kind != 'P') {
      tool.err << "kvtool query: --cycles braucht P und eine Zahl ab 1\n";
      return UsageError(tool);
    }
  }
  const bool log = args.Flag("log");
  const bool json = args.Flag("json");
  // Lives outside the lambda that counts it up, so row numbers run on through all passes of a
  // cyclic query. Empty lines and traffic lines take no number.
  int rows = 0;
  // With --json every line shown is an object: the rows with their entries, the traffic lines.
  const auto as_json = [&](const std::string& lines, bool traffic) {
    std::string out;
    std::size_t start = 0;
    while (start < lines.size()) {
      std::size_t end = lines.find('\n', start);
      if (end == std::string::npos) {
        end = lines.size();
      }
      const std::string line = lines.substr(start, end - start);
      start = end + 1;
      if (line.empty()) {
        continue;
      }
      out += traffic ? JsonLine().Text("verkehr", line).Line() : RowJson(++rows, line);
    }
    return out;
  };

  const std::unique_ptr<CommControl> due = tool.MakeComm();
  const std::optional<std::string> mes = args.Value("mes");
  GivenFiles chooser(tool.settings, {}, mes ? tool.Path(*mes) : std::string());
  Datenaustausch window(*due, tool.settings, tool.clock, tool.ui, chooser);
  tool.ui.ShowModal(window);
  window.AKZ.text = args.Value("akz").value_or("");
  window.Par.text = args.Value("par").value_or("");
  window.MST.text = args.Value("mst").value_or("");
  if (mes) {
    window.LoadPointNames();
  }

  // What the window shows after each exchange; a row left open is closed only when more follows.
  bool open_line = false;
  // Joins the pieces so that each starts on a fresh line: if the last text had no final newline,
  // one is put in front of the next. Empty text changes nothing, and a row still open at the end
  // of the run stays open.
  const auto write = [&](const std::string& text) {
    if (text.empty()) {
      return;
    }
    if (open_line) {
      tool.out << '\n';
    }
    tool.out << text;
    open_line = text.back() != '\n';
  };
  const auto write_log = [&] {
    if (log && !window.datanz.text.empty()) {
      write(json ? as_json(AsLines(window.datanz.text), true) : AsLines(window.datanz.text) + "\n");
    }
  };
  int passes = 0;
  // Has to be set before the switch below starts a query. The traffic goes out ahead of the values
  // it led to. With --cycles 3 the third call presses Abbruch, which is how the cyclic query is
  // told to end.
  window.ValuesShown = [&] {
    write_log();
    write(json ? as_json(AsLines(window.MewanzShown()), false) : AsLines(window.MewanzShown()));
    if (cycles && ++passes >= *cycles) {
      window.AbbruchClick();
    }
  };
  switch (kind) {
    case 'Z':
      window.Abruf_YClick();
      break;
    case 'J':
      window.EinzelabrufClick();
      break;
    case 'P':
      if (cycles) {
        window.Zyklischer_AbrufClick();
      } else {
        window.SammelabrufClick();
      }
      break;
    default:
      // Only T gets here, since the kinds were checked at the top. Its traffic is written after
      // the click, while the other kinds leave that to ValuesShown.
      window.ZeitabrufClick();
      write_log();
      break;
  }
  tool.out << std::flush;
  // The exit code follows how the last query ended, not whether rows were printed: earlier passes
  // may have shown values before a failure.
  return window.LastQueryEnd() == QueryEnd::kAnswered ? kExitOk : kExitFailure;
}

}  // namespace kv
