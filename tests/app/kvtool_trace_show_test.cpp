// kvtool trace show: a trace for a person, and its figures.
#include <gtest/gtest.h>

#include <string>

#include "support/in_process_kvtool.h"

namespace kv {
namespace {

// A switch-over and one block, with the waits and the bytes a person looks for.
const char* const kTrace =
    "# kelvane-trace 1 kvtool 4.00 2026-12-18T23:10:00\n"
    "0.000000 open COM1 /dev/ttyUSB0\n"
    "0.000110 line 9600,O,7,1\n"
    "0.000310 tx 53\n"
    "0.012820 rx 41\n"
    "0.013002 tx 40 55 50 0D\n"
    "0.020000 close\n"
    "0.030000 open COM1 /dev/ttyUSB0\n"
    "0.030100 line 19200,n,8,1\n"
    "0.530000 rx 40 55 50 41 43 4B 0D\n"
    "0.600000 tx 50 13 FC C4\n"
    "1.100000 rx 4E\n"
    "1.500000 dtr 0\n"
    "2.040000 error COM1: l\xC3\xA4sst sich nicht \xC3\xB6"
    "ffnen!\n"
    "2.050000 close\n";

// Compares the whole listing, so column widths count too. The second column is the time since the
// event before: 0.012820 - 0.000310 gives +0.012510, and the first event has +0.000000. Behind the
// hex bytes stand their characters, with 0D shown as <CR> and 13 as a dot.
TEST(KvtoolTraceShow, OneLinePerEventWithDirectionHexAndCharacters) {
  test::InProcessKvtool kvtool;
  kvtool.dir.Write("t.trace", kTrace);
  const test::KvtoolResult r = kvtool.Run({"trace", "show", "t.trace"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "# kelvane-trace 1 kvtool 4.00 2026-12-18T23:10:00\n"
            "    0.000000  +0.000000  open COM1 /dev/ttyUSB0\n"
            "    0.000110  +0.000110  line 9600,O,7,1\n"
            "    0.000310  +0.000200  PC -> KV  53  S\n"
            "    0.012820  +0.012510  PC <- KV  41  A\n"
            "    0.013002  +0.000182  PC -> KV  40 55 50 0D  @UP<CR>\n"
            "    0.020000  +0.006998  close\n"
            "    0.030000  +0.010000  open COM1 /dev/ttyUSB0\n"
            "    0.030100  +0.000100  line 19200,n,8,1\n"
            "    0.530000  +0.499900  PC <- KV  40 55 50 41 43 4B 0D  @UPACK<CR>\n"
            // 0xFC is "ü" in code page 1252; 0x13 is a control byte.
            "    0.600000  +0.070000  PC -> KV  50 13 FC C4  P.\xC3\xBC\xC3\x84\n"
            "    1.100000  +0.500000  PC <- KV  4E  N\n"
            "    1.500000  +0.400000  dtr 0\n"
            "    2.040000  +0.540000  error COM1: l\xC3\xA4sst sich nicht \xC3\xB6"
            "ffnen!\n"
            "    2.050000  +0.010000  close\n");
}

// Bytes are summed per line setting and direction. On 9600,O,7,1 that is 1 + 4 = 5 sent and 1
// received; on 19200,n,8,1 it is 4 sent and 7 + 1 = 8 received. The ratio uses unrounded times:
// 2.0199 / 0.00625 = 323.18.
TEST(KvtoolTraceShow, SummaryGivesBytesPerLineTheUpdateLineAndTheLongestWaits) {
  test::InProcessKvtool kvtool;
  kvtool.dir.Write("t.trace", kTrace);
  // A wait runs from a tx to the rx that answers it, the longest first: event 10 at 0.600000 is
  // answered at 1.100000. Event 5 is not listed, because the port closes before anything comes
  // back.
  const test::KvtoolResult r = kvtool.Run({"trace", "show", "t.trace", "--summary"});
  EXPECT_EQ(r.status, 0) << r.err;
  // On the update line from 0.030100 to the close at 2.050000: 2.020 s for 12 bytes, which take
  // 12 x 10 bits / 19200 = 0.00625 s.
  EXPECT_EQ(r.out,
            "Bytes je Leitungseinstellung:\n"
            "  9600,O,7,1:  PC -> KV 5,  PC <- KV 1\n"
            "  19200,n,8,1:  PC -> KV 4,  PC <- KV 8\n"
            "Update-Leitung 19200,n,8,1: 2.020 s, 12 Bytes, Leitungszeit 0.006 s (Verhältnis "
            "323.18)\n"
            "Längste Wartezeiten auf eine Antwort:\n"
            "  0.500000 s nach Ereignis 10 (0.600 s): tx 50 13 FC C4\n"
            "  0.012510 s nach Ereignis 3 (0.000 s): tx 53\n");
}

TEST(KvtoolTraceShow, ANonTraceIsRefusedWithItsLine) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"hello\n", "keine Kelvane-Aufzeichnung"},
      {"# kelvane-trace 1 kvtool 4.00 x\n0.1 tx 53\n", "Zeile 2: keine Zeitangabe"},
      {"# kelvane-trace 1 kvtool 4.00 x\n0.100000 tx 5\n", "Zeile 2: Bytes unlesbar"},
      {"# kelvane-trace 1 kvtool 4.00 x\n0.100000 tx 53\n0.200000 wink\n",
       "Zeile 3: unbekanntes Ereignis \"wink\""},
  };
  for (const auto& c : cases) {
    test::InProcessKvtool kvtool;
    kvtool.dir.Write("t.trace", c.text);
    const test::KvtoolResult r = kvtool.Run({"trace", "show", "t.trace"});
    EXPECT_EQ(r.status, 1) << c.text;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  test::InProcessKvtool kvtool;
  // A missing file ranks with an unreadable trace.
  EXPECT_EQ(kvtool.Run({"trace", "show", "missing.trace"}).status, 1);
  // An unknown word after trace is wrong use, hence 2 and not 1.
  EXPECT_EQ(kvtool.Run({"trace", "list", "x"}).status, 2);
}

}  // namespace
}  // namespace kv
