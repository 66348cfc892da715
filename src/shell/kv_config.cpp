/*
 * Turns the text of KV.CFG into a Settings record and the service switches, and back again. On the
 * way in, LoadSettings resets both records, ForEachConfigItem cuts the bytes into items and
 * ApplyConfigItem picks the field by an item's first three characters. On the way out, ConfigText
 * builds the lines that SaveSettings writes. A key handled in one direction only is lost at the
 * next save or never read back.
 */
#include "shell/kv_config.h"

#include "base/errors.h"
#include "base/file_io.h"

namespace kv {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
bool IsLineEnd(char c) {
  return c == '\r' || c == '\n';
}

std::string_view TrimBlanks(std::string_view s) {
  std::size_t first = 0;
  std::size_t last = s.size();
  while (first < last && IsBlank(s[first])) {
    ++first;
  }
  while (last > first && IsBlank(s[last - 1])) {
    --last;
  }
  return s.substr(first, last - first);
}

}  // namespace

// An empty item is handed over too, but a separator at the very end adds none: "a,,b" gives a, an
// empty item and b, while "a," gives just a. The views point into text and must not outlive it.
void ForEachConfigItem(std::string_view text, const std::function<void(std::string_view)>& take) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    std::size_t start = i;
    // Skipped before the test for a quote, so a quoted item is recognised behind leading blanks
    // too.
    while (start < n && IsBlank(text[start])) {
      ++start;
    }
    std::string_view item;
    i = start;
    if (i < n && text[i] == '"') {
      // The quotes keep commas in the item, not line ends: a quote left open ends with its line.
      std::size_t end = i + 1;
      while (end < n && text[end] != '"' && !IsLineEnd(text[end])) {
        ++end;
      }
      item = text.substr(i + 1, end - i - 1);
      // A quote left open leaves i on the line end, which the step after take must still find as
      // the separator.
      i = end < n && text[end] == '"' ? end + 1 : end;
      // Whatever stands between the closing quote and the next separator is dropped.
      while (i < n && text[i] != ',' && !IsLineEnd(text[i])) {
        ++i;
      }
    } else {
      while (i < n && text[i] != ',' && !IsLineEnd(text[i])) {
        ++i;
      }
      item = TrimBlanks(text.substr(start, i - start));
    }
    take(item);
    if (i < n) {
      if (text[i] == ',') {
        ++i;
      } else if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') {
        // CR LF is one separator; taken singly, the LF would yield an empty item after each line.
        i += 2;
      } else {
        ++i;
      }
    }
  }
}

std::vector<std::string> SplitConfigItems(const std::string& text) {
  std::vector<std::string> items;
  ForEachConfigItem(text, [&items](std::string_view item) { items.emplace_back(item); });
  return items;
}

void ApplyConfigItem(std::string_view item, Settings& settings, ServiceSwitches& switches) {
  if (item.empty()) {
    return;
  }
  const std::string_view key = item.substr(0, 3);
  // substr throws when its start lies past the end, so an item of one or two characters gets an
  // empty rest; its short key then matches no case.
  const std::string rest(item.size() > 3 ? item.substr(3) : std::string_view());
  if (key == "\\C\\") {
    settings.ComPort = std::string(1, item.back());
  } else if (key == "\\B\\") {
    settings.BaudRate = rest;
  } else if (key == "\\P\\") {
    settings.Parity = std::string(1, item.back());
  } else if (key == "\\Q\\") {
    settings.PackerSource = rest;
  } else if (key == "\\Z\\") {
    settings.PackerTarget = rest;
  } else if (key == "\\M\\") {
    // One line sets both records: ConfigText writes the line back from settings.ModemSwitch, the
    // menu entry follows switches.modem.
    settings.ModemSwitch = true;
    switches.modem = true;
  } else if (key == "EDT") {
    switches.tools = true;
  }
}

void LoadSettings(Settings& settings, ServiceSwitches& switches, const std::string& path) {
  // Reset first, so that a key absent from the file falls back to its default instead of keeping
  // an earlier value.
  settings = Settings{};
  switches = ServiceSwitches{};
  Bytes content;
  try {
    content = ReadFileBytes(path, kMaxConfigFileSize);
  } catch (const FileError&) {
    // Missing, unreadable or too large: the defaults stay.
    return;
  }
  ForEachConfigItem(content, [&settings, &switches](std::string_view item) {
    ApplyConfigItem(item, settings, switches);
  });
}

std::string ConfigText(const Settings& settings, const ServiceSwitches& switches) {
  std::string text;
  auto line = [&text](const std::string& s) {
    text += s;
    text += "\r\n";
  };
  line("\\C\\" + settings.ComPort);
  line("\\B\\" + settings.BaudRate);
  line("\\P\\" + settings.Parity);
  if (!settings.PackerSource.empty()) {
    line("\\Q\\" + settings.PackerSource);
  }
  if (!settings.PackerTarget.empty()) {
    line("\\Z\\" + settings.PackerTarget);
  }
  if (settings.ModemSwitch) {
    line("\\M\\");
  }
  if (switches.tools) {
    line("EDT");
  }
  return text;
}

void SaveSettings(const Settings& settings, const ServiceSwitches& switches,
                  const std::string& path) {
  try {
    WriteFileAtomically(path, ConfigText(settings, switches));
  } catch (const FileError&) {
    // A failed save is silent; the old KV.CFG stays whole.
  }
}

}  // namespace kv
