#pragma once
// Shared pieces of the table tests: file texts, byte builders, the expected tables of the good
// fixture set in tests/data/tables, and generated tables of a chosen size.

#include <filesystem>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "support/fake_clock.h"
#include "support/recording_ui.h"

namespace kv::test {

// A table text as LoadTableText gives it: every line followed by CR.
inline Bytes TableText(std::initializer_list<std::string_view> lines) {
  Bytes text;
  for (std::string_view line : lines) {
    text += line;
    text.push_back('\r');
  }
  return text;
}

// Bytes from their values.
inline Bytes B(std::initializer_list<unsigned> values) {
  Bytes bytes;
  for (unsigned v : values) {
    bytes.push_back(Char(v));
  }
  return bytes;
}

// A number as a text of at least `width` digits, zeros in front.
inline std::string Digits(std::size_t number, std::size_t width) {
  std::string text = std::to_string(number);
  return std::string(width > text.size() ? width - text.size() : 0, '0') + text;
}

inline Bytes Zeros(std::size_t n) {
  return Bytes(n, '\0');
}
inline Bytes FFs(std::size_t n) {
  return Bytes(n, Char(255));
}

// The expected message of a table file error.
inline std::string LineReport(int line, std::string_view detail, std::string_view line_text) {
  return "Fehler in Zeile " + std::to_string(line) + std::string(detail) + "\r\r" +
         std::string(line_text);
}

// Sum of bytes 0..16381 plus the start value, modulo 65536: what the last two bytes must hold.
inline unsigned ImageChecksum(const Bytes& image, unsigned start) {
  unsigned sum = start;
  for (std::size_t i = 0; i < 16382 && i < image.size(); ++i) {
    sum += Byte(image[i]);
  }
  return sum % 65536;
}

// The good fixture set (good.mes, good.par, good.zuo) as the parsers and the linking must give it.
inline const Bytes& GoodMesTable() {
  static const Bytes table =
      Bytes("Stand 07.2024") + Zeros(2) +                                //
      "Nord " + B({93}) + "bergabe" + Zeros(1) + "123" + Zeros(1) +      // Ü as 93
      "00004711" + " 0100" + "-0050" + "Tank " + B({0, 255}) +           //
      "00004712" + "-0001" + " 9999" + B({92}) + "l" + B({31}) + "C " +  // Ö and °
      B({0, 255}) + Zeros(2) +                                           //
      "S" + B({125}) + "d" + Zeros(1) + "007" + Zeros(1) +               // ü as 125
      "12345678" + " 0000" + "-9999" + "Druck" + B({0, 255}) + Zeros(2) + Zeros(1);
  return table;
}

inline const Bytes& GoodParTable() {
  static const Bytes table = Bytes("0017 Druck     bar") + Zeros(1) +          //
                             "0003 Temperatu " + B({31}) + "C " + Zeros(1) +   // ° as 31
                             "1023 F" + B({125}) + "llstand %  " + Zeros(1) +  // ü as 125
                             Zeros(2);
  return table;
}

inline const Bytes& GoodZuoTable() {
  static const Bytes table = Bytes("0000471100170003") + Zeros(1) + "000047120003" + Zeros(1) +
                             "12345678102300170003" + Zeros(1) + Zeros(1);
  return table;
}

inline const Bytes& GoodLinkedTable() {
  static const Bytes table = Bytes("Stand 07.2024") + Zeros(2) +                            //
                             "Nord " + B({93}) + "bergabe" + Zeros(1) + "123" + Zeros(1) +  //
                             "00004711" + " 0100" + "-0050" + "Tank " + Zeros(1) + "00170003" +
                             B({255}) +  //
                             "00004712" + "-0001" + " 9999" + B({92}) + "l" + B({31}) + "C " +
                             Zeros(1) + "0003" + B({255}) + Zeros(2) +             //
                             "S" + B({125}) + "d" + Zeros(1) + "007" + Zeros(1) +  //
                             "12345678" + " 0000" + "-9999" + "Druck" + Zeros(1) + "102300170003" +
                             B({255}) + Zeros(2) + Zeros(1);
  return table;
}

// A generated set of tables: `offices` office blocks with one-character names, each with
// `points_per_office` points of one parameter (0001) each, the Tabellenstand `stand`; the first
// point gets `extra_parameters` more assignments of 0001.
struct GeneratedTables {
  Bytes mes_text;
  Bytes par_text;
  Bytes zuo_text;
};

inline GeneratedTables GenerateTables(std::size_t offices, std::size_t points_per_office,
                                      const std::string& stand, std::size_t extra_parameters = 0) {
  GeneratedTables t;
  t.mes_text = "/S/\"" + stand + "\"\r";
  t.zuo_text.clear();
  std::size_t number = 0;
  for (std::size_t o = 0; o < offices; ++o) {
    t.mes_text += "/A/\"A\" /Z/\"" + Digits(o % 1000, 3) + "\"\r";
    for (std::size_t p = 0; p < points_per_office; ++p, ++number) {
      const std::string digits = Digits(number, 8);
      t.mes_text += "/N/\"" + digits + "\" /D/\" 0001\" /M/\"-0001\" /T/\"P\"\r";
      std::string list = "0001";
      if (number == 0) {
        for (std::size_t e = 0; e < extra_parameters; ++e) {
          list += ",0001";
        }
      }
      t.zuo_text += "/N/\"" + digits + "\" /P/\"" + list + "\"\r";
    }
    t.mes_text += "/B/ Ende\r";
  }
  t.mes_text += "/E/\r";
  t.zuo_text += "/E/\r";
  t.par_text = "/P/\"0001\" /T/\"Druck\" /M/\"bar\"\r/E/\r";
  return t;
}

// A directory of its own under the system's temporary directory, removed at the end.
class TempDir {
 public:
  TempDir() {
    static int counter = 0;
    path_ =
        std::filesystem::temp_directory_path() /
        ("kv_tables_" + std::to_string(std::random_device{}()) + "_" + std::to_string(++counter));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace kv::test
