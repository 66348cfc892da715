#!/usr/bin/env bash
# clang-format must have nothing to change, and Qt stays in views (*_view.*), platform adapters
# (qt_*) and app/, so every window's logic builds and runs without Qt.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -co --exclude-standard -- '*.h' '*.cpp' | while read -r f; do [ -f "$f" ] && echo "$f"; done)
if [ ${#files[@]} -gt 0 ]; then
  clang-format --dry-run --Werror "${files[@]}"
fi
qt=$(grep -l -E '#include *<Q[A-Za-z]+>|#include *<Qt[A-Za-z]*/' $(git ls-files -co --exclude-standard -- 'src/*.h' 'src/*.cpp') 2>/dev/null \
     | grep -v -E '_view\.(h|cpp)$|(^|/)qt_[^/]*$' || true)
if [ -n "$qt" ]; then
  echo "Qt headers outside views and platform adapters:" >&2
  echo "$qt" >&2
  exit 1
fi
# The calls of one operating system stay in the files named for it (*_posix.*, *_win32.*); the
# pseudo-terminal server is POSIX only.
src_files=$(git ls-files -co --exclude-standard -- 'src/*.h' 'src/*.cpp')
posix=$(grep -l -E '#include *<(unistd|fcntl|termios|pty|poll|dirent)\.h>|#include *<sys/' $src_files 2>/dev/null \
        | grep -v -E '_posix\.(h|cpp)$|^src/sim/pty_server\.(h|cpp)$' || true)
win32=$(grep -l -i -E '#include *<windows\.h>' $src_files 2>/dev/null | grep -v -E '_win32\.(h|cpp)$' || true)
if [ -n "$posix$win32" ]; then
  echo "Operating system headers outside *_posix.* / *_win32.* files:" >&2
  echo "$posix$win32" >&2
  exit 1
fi
