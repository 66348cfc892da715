#!/usr/bin/env bash
# Writes the starting corpora of the fuzz targets (tests/fuzz/corpus/<target>/) from the test data
# and the demo files; the KV III program is packed from the demo firmware by the built kvtool
# (build/dev). Run again when the data changes.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=tests/fuzz/corpus
data=tests/data/tables
sep=$'\n--8<--\n'
targets=(config tables programs packer power values chooser upload kv2_update kv3_update)
for t in "${targets[@]}"; do
  rm -rf "${out:?}/$t"
  mkdir -p "$out/$t"
done

seed() {  # seed TARGET NAME PART...: the parts joined by the separator
  local target=$1 name=$2
  shift 2
  local first=1
  : >"$out/$target/$name"
  for part in "$@"; do
    [ $first -eq 1 ] || printf '%s' "$sep" >>"$out/$target/$name"
    first=0
    printf '%s' "$part" >>"$out/$target/$name"
  done
}

# KV.CFG with every line, a quoted path, a lower-case key; the demo's KVPORTS.CFG.
seed config full $'\\C\\2\r\n\\B\\19200\r\n\\P\\E\r\n\\Q\\C:\\fw\\KV3\r\n\\Z\\C:\\fw\\neu\r\n\\M\\\r\nEDT\r\n' \
  "$(cat demo/KVPORTS.CFG)"
seed config quoted $'"\\Q\\a,b",\\c\\2, \\B\\4800 \r\n\\P\\O\n\\C\\12\r\nEDTX' \
  $'COM1=sim:KV2?line=4800E&silent=1,2&garbage=6:%40UPDATEACK\ncom12 = /dev/ttyUSB0\n#COM3=x\nCOM0=sim:KV1'
seed config faults '' $'COM2=sim:KV3?mode=update&wait=7:3&delay=9:1500&extra=*:K&drop=20&openfail=2\nCOM3=sim:MODEM?refuse=*'

# The table files: the good set, then each faulty file in the place of its kind.
good_mes=$(cat $data/good.mes)
good_par=$(cat $data/good.par)
good_zuo=$(cat $data/good.zuo)
seed tables good "$good_mes" "$good_par" "$good_zuo"
for f in $data/mes_*.mes; do seed tables "$(basename "$f")" "$(cat "$f")" "$good_par" "$good_zuo"; done
for f in $data/par_*.par; do seed tables "$(basename "$f")" "$good_mes" "$(cat "$f")" "$good_zuo"; done
for f in $data/zuo_*.zuo; do seed tables "$(basename "$f")" "$good_mes" "$good_par" "$(cat "$f")"; done

# Program files: the demo KV II program and the demo firmware packed for the KV III.
cp demo/KV2DEMO.pro "$out/programs/kv2demo.pro"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp demo/KV3DEMO.LDR "$tmp/fw.LDR"
(cd "$tmp" && "$OLDPWD/build/dev/app/kvtool/kvtool" pack fw kv3demo --seed 1 >/dev/null 2>&1)
cp "$tmp/kv3demo.pr3" "$out/programs/kv3demo.pr3"

# Firmware: the demo file, its first lines with LF ends, a file without its end record.
cp demo/KV3DEMO.LDR "$out/packer/demo.LDR"
head -n 8 demo/KV3DEMO.LDR | tr -d '\r' >"$out/packer/short_lf.LDR"
printf ':00000001FF\r\n' >>"$out/packer/short_lf.LDR"
head -n 4 demo/KV3DEMO.LDR >"$out/packer/no_end.LDR"

# Power replies: a whole one, fields cut by a non-digit, one character short, negative fields.
printf '>03CF03202EE01B58007D0005\r' >"$out/power/charging"
printf '>03CF03202EE01B58007D00\r' >"$out/power/short"
printf '>03CF03202EE01B58007D008\r' >"$out/power/cut"
printf '>FFFF8000FC18ff9c00000001\r' >"$out/power/negative"

# Replies to the queries with the demo's point names.
seed values demo "$(cat demo/DEMO.mes)" \
  $'R00004711: 0017  12.5 bar\r00004712: 0003  -3.2 \x1fC\r12345678: 1023  97 %\rE\r'
seed values good "$good_mes" $'R00004711: 0017  1\r\r'
seed values cut '' $'R123456789012345678901234567890\r00004711:'

# Typed names, patterns and folders.
seed chooser joined 'tabelle' '*.mes' 'C:\Daten\Tabellen' 'C:\Daten\Tabellen'
seed chooser full 'D:\x\y.par' '*.par' '/home/kv' '/home/kv'
seed chooser network 'a.zuo' '*.zuo;*.txt' '\\Server\Share\Tabellen' '\\Server\Share\'
seed chooser folder 'unter\' '*.*' '/' 'C:'

# The update line (tests/fuzz/line_fuzz.h): per setup, every answer the device's own; then runs
# whose first page gets "A" and a second byte, is refused, or is answered just after its wait.
line_seed() {  # line_seed TARGET NAME SETUP PHASES [PYTHON BYTES OF THE FIRST ANSWERS]
  python3 -c "import sys; sys.stdout.buffer.write(bytes([$3]) + ${5:-b''} + bytes($4))" \
    >"$out/$1/$2"
}
for s in 0 1 2 3; do line_seed upload "setup$s" $s 400; done
line_seed upload page_ak 2 400 'bytes(13) + bytes([2, 0, 2]) + b"AK"'
line_seed upload page_refused 2 400 'bytes(13) + bytes([2, 0, 1]) + b"N"'
line_seed upload page_late 2 400 'bytes(13) + bytes([1, 211])'
for s in 0 1; do line_seed kv2_update "setup$s" $s 700; done
line_seed kv2_update erase_silent 0 700 'bytes(9) + bytes([2, 0, 0])'
line_seed kv3_update setup0 0 1200
line_seed kv3_update ack_cut 0 1200 'bytes([2, 0, 10]) + b"@UPDATEACK"'
