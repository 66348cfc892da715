// Writes the two contents of file_io_kill_rig.h into the file it is given, in turn, until it
// is killed: the other side of the killed-writer test on Windows.
#include <string>

#include "base/file_io.h"
#include "file_io_kill_rig.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    return 2;
  }
  const std::string first = kv::test::KillFirstContent();
  const std::string second = kv::test::KillSecondContent();
  for (unsigned i = 0;; ++i) {
    try {
      kv::WriteFileAtomically(argv[1], i % 2 == 0 ? second : first);
    } catch (...) {
      return 3;
    }
  }
}
