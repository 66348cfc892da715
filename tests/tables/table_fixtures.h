#pragma once
// Shared pieces of the table tests: file texts, byte builders, the expected tables of the good
// fixture set in tests/data/tables, and generated tables of a chosen size.

#include <initializer_list>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "support/fake_clock.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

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

// The KV3 content of the good set, block by block, before its fill and checksum.
inline Bytes GoodKv3Content() {
  const Bytes header = B({16, 0, 0, 0, 28, 0, 0, 0, 76, 0, 0, 0, 112, 0, 0, 0});
  const Bytes stand = Bytes("Stand 07.202") + B({0}) + FFs(3);  // 16 bytes at 16
  const Bytes par = B({3, 0, 0, 0}) + B({0x17, 0x00}) + "Druck    bar" + B({0x03, 0x00}) +
                    "Temperatu" + B({31}) + "C " + B({0x23, 0x10}) + "F" + B({125}) + "llstand%  " +
                    B({255, 255}) + FFs(4);  // 52 bytes at 32
  const Bytes amt = B({2, 0, 0, 0}) + B({0x23, 0x01}) + "Nord " + B({93}) + "bergabe " +
                    B({0x07, 0x00}) + "S" + B({125}) + "d" + std::string(11, ' ') + B({255, 255}) +
                    FFs(2);  // 40 bytes at 84
  const Bytes mst =
      B({3, 0, 0, 0}) +  // 88 bytes at 124
      B({0x11, 0x47, 0x00, 0x00, 0x23, 0x01, 0x64, 0x00, 0xCE, 0xFF}) + "Tank " + B({255, 42, 0}) +
      B({0x12, 0x47, 0x00, 0x00, 0x23, 0x01, 0xFF, 0xFF, 0x0F, 0x27}) + B({92}) + "l" + B({31}) +
      "C " + B({255, 30, 0}) + B({0x78, 0x56, 0x34, 0x12, 0x07, 0x00, 0x00, 0x00, 0xF1, 0xD8}) +
      "Druck" + B({255, 16, 0}) + FFs(4) + B({0x17, 0x00, 0x03, 0x00, 255, 255}) +
      B({0x03, 0x00, 255, 255}) + B({0x23, 0x10, 0x17, 0x00, 0x03, 0x00, 255, 255}) + FFs(4) +
      FFs(4);
  return header + stand + par + amt + mst;
}

// The text-layout content of the good set: 0x8008, 0, 0x8008 + 145, 0, the linked table, the
// parameter list.
inline Bytes GoodTextContent() {
  return B({0x08, 0x80, 0, 0, 0x99, 0x80, 0, 0}) + GoodLinkedTable() + GoodParTable();
}

// A whole image: the content, 255 up to byte 16381 and the checksum, low byte first.
inline Bytes SealedImage(const Bytes& content, unsigned start) {
  Bytes image = content + FFs(16382 - content.size());
  const unsigned sum = ImageChecksum(image, start);
  return image + B({sum & 0xFF, sum >> 8});
}

// A generated set of tables: `offices` office blocks with one-character names, each with
// `points_per_office` points of one parameter each, the Tabellenstand `stand`; the first point
// gets `extra_parameters` more assignments of it. The parameter list defines 0001 alone, or with
// `parameters` > 0 the numbers 0000 up to parameters - 1, and the points use the last of them.
struct GeneratedTables {
  Bytes mes_text;
  Bytes par_text;
  Bytes zuo_text;
};

inline GeneratedTables GenerateTables(std::size_t offices, std::size_t points_per_office,
                                      const std::string& stand, std::size_t extra_parameters = 0,
                                      std::size_t parameters = 0) {
  GeneratedTables t;
  const std::string used = parameters == 0 ? "0001" : Digits(parameters - 1, 4);
  t.mes_text = "/S/\"" + stand + "\"\r";
  t.zuo_text.clear();
  std::size_t number = 0;
  for (std::size_t o = 0; o < offices; ++o) {
    t.mes_text += "/A/\"A\" /Z/\"" + Digits(o % 1000, 3) + "\"\r";
    for (std::size_t p = 0; p < points_per_office; ++p, ++number) {
      const std::string digits = Digits(number, 8);
      t.mes_text += "/N/\"" + digits + "\" /D/\" 0001\" /M/\"-0001\" /T/\"P\"\r";
      std::string list = used;
      if (number == 0) {
        for (std::size_t e = 0; e < extra_parameters; ++e) {
          list += "," + used;
        }
      }
      t.zuo_text += "/N/\"" + digits + "\" /P/\"" + list + "\"\r";
    }
    t.mes_text += "/B/ Ende\r";
  }
  t.mes_text += "/E/\r";
  t.zuo_text += "/E/\r";
  if (parameters == 0) {
    t.par_text = "/P/\"0001\" /T/\"Druck\" /M/\"bar\"\r/E/\r";
  } else {
    t.par_text.clear();
    for (std::size_t k = 0; k < parameters; ++k) {
      t.par_text += "/P/\"" + Digits(k, 4) + "\" /T/\"Druck\" /M/\"bar\"\r";
    }
    t.par_text += "/E/\r";
  }
  return t;
}

}  // namespace kv::test
