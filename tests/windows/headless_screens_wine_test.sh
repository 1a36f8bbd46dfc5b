#!/usr/bin/env bash
# The Windows programs headless under Wine show every screen cell for cell as this
# build's programs do for the same keys in the same folder: each snapshot's 4000 bytes
# of text memory (or 64000 of mode 13h), the exit code, what the printer got and the
# folder afterwards. Only brindex's folder line differs (Z:\... for /...).
source "$(dirname "$0")/wine_lib.sh"
: "${QUORLAN_BIN:?QUORLAN_BIN must name the quorlan of this build}"
: "${BRINDEX_BIN:?BRINDEX_BIN must name the brindex of this build}"

# 1997-03-05, a Wednesday: the same date on both.
export SOURCE_DATE_EPOCH=857563200
"$SAMPLE_BIN" "$WORK/folders/demo" --editor /bin/true >/dev/null || { echo "FAIL: make-sample-maps failed"; exit 1; }
"$SAMPLE_BIN" --many 30 "$WORK/folders/many" >/dev/null || { echo "FAIL: make-sample-maps failed"; exit 1; }
# Names DOS cannot hold (aliases), beyond ASCII, of either case, a long extension; a
# description file in UTF-8 and one in code page 437.
mkdir -p "$WORK/folders/names"
for name in "(2)east-west-conflict.pud" "Cartes été.pud" "a b.pud" "verylongname.pud" "verylongnamf.pud" \
    "x.pudding" "lower.pud" "MIXed.Pud" "über.PUD"; do
    "$SAMPLE_BIN" --map "$WORK/folders/names/$name" >/dev/null || { echo "FAIL: make-sample-maps failed"; exit 1; }
done
printf 'Notes in UTF-8: caf\303\251\r\nline two\r\n' >"$WORK/folders/names/lower.txt"
printf 'In code page 437: caf\202\r\n' >"$WORK/folders/names/MIXED.TXT"

# CASE PROGRAM FOLDER KEYS: runs this build's PROGRAM (quorlan or brindex) and the
# Windows one on copies of FOLDER with KEYS; their results in $WORK/CASE/{l,w} (short
# paths: brindex's folder line stays on one row).
run_both() {
    local case=$1 program=$2 folder=$3 keys=$4 side dir
    for side in l w; do
        dir="$WORK/$case/$side"
        mkdir -p "$dir/snaps"
        cp -a "$folder" "$dir/m"
        printf '%s\n' "$keys" >"$dir/keys"
        if [ "$side" = l ]; then
            local bin=$QUORLAN_BIN
            [ "$program" = brindex ] && bin=$BRINDEX_BIN
            (cd "$dir/m" && QUORLAN_DISPLAY=headless QUORLAN_KEYS="$dir/keys" QUORLAN_SNAPSHOTS="$dir/snaps" \
                QUORLAN_PRN="$dir/printer" "$bin" >"$dir/stdout" 2>"$dir/stderr")
        else
            local exe=$QUORLAN_EXE
            [ "$program" = brindex ] && exe=$BRINDEX_EXE
            (cd "$dir/m" && QUORLAN_DISPLAY=headless QUORLAN_KEYS="$(windows_path "$dir")\\keys" \
                QUORLAN_SNAPSHOTS="$(windows_path "$dir/snaps")" QUORLAN_PRN="$(windows_path "$dir")\\printer" \
                wine "$exe" >"$dir/stdout" 2>"$dir/stderr")
        fi
        echo $? >"$dir/code"
    done
}

# CASE NAME [ROW-PATTERN]: the two runs of CASE agree; a text row matching ROW-PATTERN
# (brindex's folder line) may differ.
expect_same() {
    local name=$2 pattern=${3:-} linux="$WORK/$1/l" windows="$WORK/$1/w" file
    [ "$(cat "$linux/code")" = "$(cat "$windows/code")" ] ||
        fail "$name: exit code $(cat "$windows/code") on Windows, $(cat "$linux/code") here ($(head -c 300 "$windows/stderr"))"
    if ! diff <(cd "$linux/snaps" && ls) <(cd "$windows/snaps" && ls) >"$WORK/$1.list"; then
        fail "$name: other snapshots on Windows:"
        head -20 "$WORK/$1.list"
        return
    fi
    [ -n "$(ls "$linux/snaps")" ] || fail "$name: no snapshots"
    for file in "$linux"/snaps/*.scr "$linux"/snaps/*.frame; do
        [ -e "$file" ] || continue
        file=$(basename "$file")
        cmp -s "$linux/snaps/$file" "$windows/snaps/$file" && continue
        if [[ $file == *.frame ]]; then
            fail "$name: $file: $(cmp -l "$linux/snaps/$file" "$windows/snaps/$file" | wc -l) pixels differ"
            continue
        fi
        # Differing cells, by row; a row that may differ is left out.
        local rows row
        rows=$(cmp -l "$linux/snaps/$file" "$windows/snaps/$file" | awk '{ print int(($1 - 1) / 160) + 1 }' | sort -un)
        for row in $rows; do
            if [ -n "$pattern" ] && sed -n "${row}p" "$linux/snaps/${file%.scr}.txt" | grep -qE -- "$pattern"; then
                continue
            fi
            fail "$name: $file row $row differs:"
            echo "  here:    $(sed -n "${row}p" "$linux/snaps/${file%.scr}.txt")"
            echo "  Windows: $(sed -n "${row}p" "$windows/snaps/${file%.scr}.txt")"
        done
    done
    if [ -e "$linux/printer" ] || [ -e "$windows/printer" ]; then
        cmp -s "$linux/printer" "$windows/printer" || fail "$name: the printer got other bytes on Windows"
    fi
    # The folder afterwards: the same names holding the same bytes.
    diff -r "$linux/m" "$windows/m" >"$WORK/$1.folder" || {
        fail "$name: the folders differ afterwards:"
        head -20 "$WORK/$1.folder"
    }
}

# The cases: name, program, folder, keys.
cases=(
    "browse|quorlan|demo|Down Down PgDn PgDn Down PgUp Up Up x F3 Alt-Q Esc"
    "descriptions|quorlan|demo|Enter Down Down Up Esc Down Enter Esc Down Down Down Enter Esc Esc"
    "search|quorlan|demo|S D \"forest\" Enter Space Esc S F \"rivers.\" Enter Space S F Enter Space Esc"
    "pictures|quorlan|demo|V Space Down V Space G Down Down PgDn Up Esc Esc"
    "print|quorlan|demo|P y Esc"
    "erase|quorlan|demo|Backspace y Down Del y y Down Del n Esc"
    "reload|quorlan|demo|Down Down R Esc"
    "keys run out|quorlan|demo|Down Down"
    "first start|quorlan|many|\"/usr/bin/nano\" Enter Down Esc"
    "brindex pages|brindex|many|Space Space"
    "names|quorlan|names|Down Down Enter Esc Down Down Enter Esc Down Del y y S F \"cartes\" Enter Space Esc"
    "names listing|brindex|names|Space"
)
index=0
for entry in "${cases[@]}"; do
    IFS='|' read -r name program folder keys <<<"$entry"
    index=$((index + 1))
    run_both "c$index" "$program" "$WORK/folders/$folder" "$keys"
    if [ "$program" = brindex ]; then
        expect_same "c$index" "$name" "Directory Listing of "
    else
        expect_same "c$index" "$name"
    fi
    case $name in pictures) pictures="c$index" ;; print) printed="c$index" ;; esac
done
# Without a console and without the headless display, quorlan.exe says so and ends
# with 2, as this build does without a terminal.
(cd "$WORK/folders/demo" && wine "$QUORLAN_EXE" </dev/null >"$WORK/none.out" 2>"$WORK/none.err")
code=$?
[ "$code" = 2 ] || fail "no console: exit code $code, expected 2"
grep -q "needs a console" "$WORK/none.err" || fail "no console: no word of it on standard error: $(head -c 300 "$WORK/none.err")"
# The comparisons covered mode 13h and the printer's bytes.
ls "$WORK/$pictures/l/snaps"/*.frame >/dev/null 2>&1 || fail "pictures: no mode 13h snapshot"
[ -s "$WORK/$printed/l/printer" ] || fail "print: the printer got nothing"
finish
