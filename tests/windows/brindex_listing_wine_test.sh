#!/usr/bin/env bash
# brindex.exe /f under Wine writes BRINDEX.TXT with the golden bytes of this build's
# listing (tests/golden) but for the folder line, which names the folder as Windows
# does, and writes the same bytes to standard output when that is a file; and this
# build's brindex writes the golden bytes in the same folder.
source "$(dirname "$0")/wine_lib.sh"
: "${TESTS_DIR:?TESTS_DIR must name the source folder of the tests}"
golden="$TESTS_DIR/golden/brindex_band_edges.txt"

# The golden listing's folder: every band edge, descriptions with control and zero
# bytes, each terrain code and one beyond (the unit test's BandEdgeFolder).
folder="$WORK/maps"
mkdir -p "$folder"
map() { # NAME LENGTH TERRAIN DESCRIPTION-HEX
    "$SAMPLE_BIN" --map "$folder/$1" --side 32 --length "$2" --terrain "$3" --desc-hex "$4" >/dev/null ||
        { echo "FAIL: make-sample-maps failed for $1"; exit 1; }
}
hex() { printf '%s' "$1" | od -An -tx1 | tr -d ' \n'; }
map E012999.PUD 12999 0 "$(hex "Just below the small band")"
map E013000.PUD 13000 1 "$(hex "Smallest 32x32")"
map E020999.PUD 20999 2 "$(hex "Largest 32x32")"
map E021000.PUD 21000 3 "$(hex "Above the small band")"
map E025999.PUD 25999 0 "$(hex "Below the 64x64 band")"
map E026000.PUD 26000 1 "$(hex "Smallest 64x64")"
map E064999.PUD 64999 2 "$(hex "Largest 64x64")"
map E065000.PUD 65000 3 "$(hex "Above the 64x64 band")"
map E068999.PUD 68999 0 "$(hex "Below the 96x96 band")"
map E069000.PUD 69000 1 "$(hex "Smallest 96x96")"
map E090999.PUD 90999 2 "$(hex "Largest 96x96")"
map E091000.PUD 91000 3 "$(hex "Above the 96x96 band")"
map E117999.PUD 117999 0 "$(hex "Below the 128x128 band")"
map E118000.PUD 118000 1 "$(hex "Smallest 128x128")"
map E200999.PUD 200999 2 "$(hex "Largest 128x128")"
map E201000.PUD 201000 3 "$(hex "Above every band")"
map ABCDEFGH.PUD 40000 1 "$(hex "Twelve-character name")"
map FULLDESC.PUD 40000 0 "$(hex "All thirty-two description bytes")"
map ODD1.PUD 40000 2 54776f0069736c616e6473  # Two\0islands
map ODD2.PUD 40000 3 42656c6c07206261636b08206573631b5b33316d20726564  # Bell^G back^H esc^[[31m red
map ODD3.PUD 40000 7 4c696e650a6665656420616e640d72657475726e  # Line^Jfeed and^Mreturn
mkdir "$folder/FOLDER.PUD"
printf 'not a map\r\n' >"$folder/README.TXT"

export SOURCE_DATE_EPOCH=857563200  # the golden listing's date
(cd "$folder" && wine "$BRINDEX_EXE" /f >"$WORK/stdout" 2>"$WORK/stderr")
code=$?
[ "$code" = 0 ] || fail "brindex.exe /f ended with $code: $(head -c 300 "$WORK/stderr")"
[ -f "$folder/BRINDEX.TXT" ] || { fail "brindex.exe /f wrote no BRINDEX.TXT"; finish; }
mv "$folder/BRINDEX.TXT" "$WORK/windows.txt"

# The folder line as Windows names the folder; every other byte as golden.
expected_line=" WarCraft II PUD Directory Listing of $(windows_path "$folder")"
actual_line=$(head -n 1 "$WORK/windows.txt" | tr -d '\r')
[ "$actual_line" = "$expected_line" ] || fail "folder line: '$actual_line', expected '$expected_line'"
cmp <(tail -n +2 "$golden") <(tail -n +2 "$WORK/windows.txt") ||
    fail "BRINDEX.TXT differs from $golden after the folder line"

# With standard output a file, the listing goes there as the same bytes, the banner to
# standard error.
(cd "$folder" && wine "$BRINDEX_EXE" >"$WORK/piped.txt" 2>"$WORK/piped.err")
code=$?
[ "$code" = 0 ] || fail "brindex.exe > file ended with $code: $(head -c 300 "$WORK/piped.err")"
cmp -s "$WORK/piped.txt" "$WORK/windows.txt" || fail "brindex.exe > file: other bytes than BRINDEX.TXT"
grep -qF "Brindex - WarCraft II PUD directory lister" "$WORK/piped.err" || fail "brindex.exe > file: no banner on standard error"
[ -e "$folder/BRINDEX.TXT" ] && fail "brindex.exe > file wrote BRINDEX.TXT"

# The golden bytes are this build's: the same folder gives them here too.
if [ -n "${BRINDEX_BIN:-}" ]; then
    (cd "$folder" && "$BRINDEX_BIN" /f >/dev/null 2>&1) || fail "this build's brindex /f failed"
    sed "1s|@DIRECTORY@|$(cd "$folder" && pwd -P)|" "$golden" | cmp -s - "$folder/BRINDEX.TXT" ||
        fail "this build's BRINDEX.TXT is not the golden listing for the same folder"
fi
finish
