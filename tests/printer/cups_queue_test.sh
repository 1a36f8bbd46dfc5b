#!/usr/bin/env bash
# Printing through the host's print system: a private CUPS scheduler (its own socket
# and configuration, never the machine's) with a PDF queue (CUPS's own text filter
# makes the pages; a backend of ours keeps each job's PDF) and a text queue that keeps
# each job as it arrives. The pages are read back with poppler-utils. Then a queue
# that refuses jobs, a missing destination and no scheduler: the printer message, and
# the program goes on. Ends with 77 (skipped) when the scheduler cannot be started.
#
# Environment (set by CTest): QUORLAN_BIN, SAMPLE_BIN; KEEP_WORK=1 keeps the work
# directory (queues, jobs, logs) for a look afterwards.
set -u
: "${QUORLAN_BIN:?QUORLAN_BIN must name the quorlan binary}"
: "${SAMPLE_BIN:?SAMPLE_BIN must name make-sample-maps}"
Skip=77
here=$(cd "$(dirname "$0")" && pwd)

skip() {
    echo "SKIPPED: $*"
    exit "$Skip"
}
export PATH="$PATH:/usr/sbin"
for tool in cupsd lpadmin lpstat cupsreject pdfinfo python3 fc-match; do
    command -v "$tool" >/dev/null 2>&1 ||
        skip "$tool is not installed (the test command installs cups-daemon, cups-client, printer-driver-cups-pdf and poppler-utils)"
done
[ -x /usr/lib/cups/daemon/cups-exec ] || skip "/usr/lib/cups/daemon/cups-exec is missing"
[ -x /usr/lib/cups/filter/texttopdf ] || skip "CUPS's texttopdf filter is missing (cups-filters)"
pdf_ppd=/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd
[ -r "$pdf_ppd" ] || skip "$pdf_ppd is missing (cups-filters)"

work=$(mktemp -d "${TMPDIR:-/tmp}/quorlan-cups.XXXXXX")
chmod 755 "$work"
cupsd_pid=""
cleanup() {
    if [ -n "$cupsd_pid" ]; then
        kill "$cupsd_pid" 2>/dev/null
        wait "$cupsd_pid" 2>/dev/null
    fi
    [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The scheduler's own tree: configuration, spool, state, logs, and a ServerBin whose
# helpers and filters are the system's and whose one backend is ours.
cups="$work/cups"
mkdir -p "$cups/etc" "$cups/spool/tmp" "$cups/cache" "$cups/state" "$cups/log" "$cups/bin/backend"
chmod 700 "$cups/spool/tmp"
ln -s /usr/lib/cups/daemon "$cups/bin/daemon"
ln -s /usr/lib/cups/filter "$cups/bin/filter"
socket="$cups/cups.sock"
cat >"$cups/bin/backend/keepjob" <<'BACKEND'
#!/bin/sh
# keepjob:/dir: each job's data (after the queue's filters) kept as /dir/JOB.
if [ $# -eq 0 ]; then
    echo 'direct keepjob "Unknown" "Keep each job in a file"'
    exit 0
fi
out=${DEVICE_URI#keepjob:}/$1
if [ $# -ge 6 ]; then
    cat "$6" >"$out.part" || exit 1
else
    cat >"$out.part" || exit 1
fi
mv "$out.part" "$out"
BACKEND
# Mode 700: the scheduler runs it as its owner, who can write the output files.
chmod 700 "$cups/bin/backend/keepjob"

user=$(id -un)
group=$(id -gn)
cat >"$cups/etc/cups-files.conf" <<CONF
ServerRoot $cups/etc
RequestRoot $cups/spool
TempDir $cups/spool/tmp
CacheDir $cups/cache
StateDir $cups/state
ServerBin $cups/bin
DataDir /usr/share/cups
ErrorLog $cups/log/error_log
AccessLog $cups/log/access_log
PageLog $cups/log/page_log
SystemGroup $group
CONF
[ "$(id -u)" -ne 0 ] && printf 'User %s\nGroup %s\n' "$user" "$group" >>"$cups/etc/cups-files.conf"
cat >"$cups/etc/cupsd.conf" <<CONF
Listen $socket
LogLevel warn
Browsing No
DefaultAuthType None
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF

cupsd -f -c "$cups/etc/cupsd.conf" -s "$cups/etc/cups-files.conf" >"$cups/log/cupsd.out" 2>&1 &
cupsd_pid=$!
export CUPS_SERVER="$socket"
# The user's own choices of printer must not reach the test's scheduler.
unset LPDEST PRINTER
export HOME="$work"
started=""
for _ in $(seq 1 100); do
    if ! kill -0 "$cupsd_pid" 2>/dev/null; then break; fi
    if [ -S "$socket" ] && lpstat -r 2>/dev/null | grep -q "is running"; then
        started=1
        break
    fi
    sleep 0.1
done
if [ -z "$started" ]; then
    cat "$cups/log/cupsd.out" "$cups/log/error_log" 2>/dev/null | tail -n 20
    skip "the CUPS scheduler could not be started"
fi

# QUEUE DIR [lpadmin options]: a queue keeping its jobs in DIR.
add_queue() {
    local queue=$1 dir=$2
    shift 2
    mkdir -p "$dir"
    if ! lpadmin -p "$queue" -E -v "keepjob:$dir" "$@" >"$work/lpadmin.log" 2>&1; then
        cat "$work/lpadmin.log" "$cups/log/error_log" 2>/dev/null | tail -n 20
        fail "lpadmin could not add the queue $queue"
        exit 1
    fi
}
# The PDF queue is the default; the text queue (raw: no filters) is chosen by PRINTER.
add_queue quorlan-pdf "$work/pdf" -P "$pdf_ppd"
add_queue quorlan-text "$work/text" -m raw
add_queue quorlan-refusing "$work/refused" -m raw
lpadmin -d quorlan-pdf >/dev/null 2>&1 || fail "lpadmin could not make quorlan-pdf the default"
cupsreject quorlan-refusing >/dev/null 2>&1 || fail "cupsreject failed"

# Three maps: a description in code page 437 ("Forêt désolée"), one with a control
# byte (Esc), one plain; two description files, in code page 437 and in UTF-8.
maps="$work/maps"
mkdir -p "$maps"
"$SAMPLE_BIN" --map "$maps/FORET.PUD" --side 64 --terrain winter --desc-hex 466f728874206482736f6c8265 &&
    "$SAMPLE_BIN" --map "$maps/ESCAPE.PUD" --side 32 --terrain forest --desc-hex 547261701b646f6f72 &&
    "$SAMPLE_BIN" --map "$maps/UTF8.PUD" --side 96 --terrain swamp --desc "Plain words" ||
    { fail "make-sample-maps failed"; exit 1; }
printf 'Une for\x88t d\x82sol\x82e\r\n' >"$maps/FORET.TXT"
printf 'Une for\xc3\xaat d\xc3\xa9sol\xc3\xa9e\n' >"$maps/UTF8.TXT"
printf '/bin/true\r\n' >"$maps/QUORLAN.CFG"

# KEYS ENV...: runs quorlan headless; its screens at key reads go to $work/screens.
run_quorlan() {
    local keys=$1
    shift
    echo "$keys" >"$work/keys"
    rm -rf "$work/screens"
    (cd "$maps" && env "$@" QUORLAN_DISPLAY=headless QUORLAN_KEYS="$work/keys" QUORLAN_SNAPSHOTS="$work/screens" \
        SOURCE_DATE_EPOCH=826200000 "$QUORLAN_BIN" >"$work/quorlan.log" 2>&1)
}
# DIR COUNT: waits until the queue has kept COUNT jobs and the scheduler is idle.
wait_for_jobs() {
    for _ in $(seq 1 300); do
        [ -z "$(lpstat -o 2>/dev/null)" ] && [ "$(find "$1" -type f ! -name '*.part' | wc -l)" -ge "$2" ] && return 0
        sleep 0.1
    done
    fail "$1: $2 job(s) expected, $(find "$1" -type f | wc -l) kept"
    tail -n 20 "$cups/log/error_log" 2>/dev/null
    return 1
}
# The jobs a queue kept, oldest first.
jobs_of() { find "$1" -type f ! -name '*.part' -printf '%f\n' | sort -n | sed "s|^|$1/|"; }

dashes=-------------------------------------------------------------------------------
# The listing as the screen shows these maps: padding as blanks, the code page's
# characters, the PC's picture of Esc.
listing="$dashes
 PUD Directory Listing as of 3-7-1996
$dashes
ESCAPE.PUD   Trap←door                      Forest    32x32           
FORET.PUD    Forêt désolée                  Winter    64x64         D 
UTF8.PUD     Plain words                    Swampland 96x96         D "

# PDF PAGES TITLE WHAT: the job's page count and title.
check_pdf() {
    local pages title
    pages=$(pdfinfo "$1" 2>/dev/null | sed -n 's/^Pages: *//p')
    title=$(pdfinfo "$1" 2>/dev/null | sed -n 's/^Title: *//p')
    [ "$pages" = "$2" ] || fail "$4: $pages pages, not $2"
    [[ "$title" == *"$3"* ]] || fail "$4: the job's title is '$title', not '$3'"
}

# P y on the default queue: one page that reads as the listing.
run_quorlan "P y Esc" -u QUORLAN_PRN
code=$?
[ "$code" -eq 0 ] || fail "P y on the PDF queue ended with $code: $(cat "$work/quorlan.log")"
if wait_for_jobs "$work/pdf" 1; then
    job=$(jobs_of "$work/pdf" | tail -n 1)
    check_pdf "$job" 1 "PUD Directory Listing" "P y"
    page=$(python3 "$here/pdf_text.py" "$job")
    if [ "$page" != "$listing" ]; then
        fail "the printed page does not read as the listing:"
        diff <(echo "$listing") <(echo "$page")
    fi
fi

# The same to the text queue, which PRINTER names: UTF-8 text ending at the form feed.
run_quorlan "P y Esc" -u QUORLAN_PRN PRINTER=quorlan-text
code=$?
[ "$code" -eq 0 ] || fail "P y on the text queue ended with $code: $(cat "$work/quorlan.log")"
if wait_for_jobs "$work/text" 1; then
    expected=$(printf '%s\r\n' "$dashes" " PUD Directory Listing as of 3-7-1996" "$dashes" \
        "ESCAPE.PUD   Trap←door                      Forest    32x32           " \
        "FORET.PUD    Forêt désolée                  Winter    64x64         D " \
        "UTF8.PUD     Plain words                    Swampland 96x96         D "; printf '\f.')
    got=$(cat "$(jobs_of "$work/text" | tail -n 1)"; printf .)
    [ "$got" = "$expected" ] || {
        fail "the text queue's job differs:"
        diff <(printf '%s' "$expected" | od -c) <(printf '%s' "$got" | od -c) | head -n 20
    }
fi
[ "$(jobs_of "$work/pdf" | wc -l)" -eq 1 ] || fail "the default queue got a job although PRINTER named the other"

# The viewer's P of the code page 437 description and of the UTF-8 one: a page each,
# titled with the file's name.
run_quorlan "Down Enter P Esc Down Enter P Esc Esc" -u QUORLAN_PRN
code=$?
[ "$code" -eq 0 ] || fail "the viewer's P ended with $code: $(cat "$work/quorlan.log")"
if wait_for_jobs "$work/pdf" 3; then
    mapfile -t views < <(jobs_of "$work/pdf" | tail -n 2)
    check_pdf "${views[0]}" 1 "FORET.TXT" "P of FORET.TXT"
    page=$(python3 "$here/pdf_text.py" "${views[0]}")
    [ "$page" = "Une forêt désolée" ] || fail "P of FORET.TXT printed: $page"
    check_pdf "${views[1]}" 1 "UTF8.TXT" "P of UTF8.TXT"
    # The viewer shows a UTF-8 line through code page 437, and prints what it shows.
    page=$(python3 "$here/pdf_text.py" "${views[1]}")
    [ "$page" = "Une forêt désolée" ] || fail "P of UTF8.TXT printed: $page"
fi

# QUEUE WHAT ENV...: P y where no job can be printed: the printer message, a key, the
# main screen, Esc ends with 0.
expect_unreachable() {
    local what=$1
    shift
    run_quorlan "P y Space Esc" "$@"
    code=$?
    [ "$code" -eq 0 ] || fail "$what: ended with $code: $(cat "$work/quorlan.log")"
    # The screens at the key reads: the message at one, the main screen at the next.
    local message="" after="" screen
    for screen in "$work"/screens/[0-9]*.txt; do
        if [ -n "$message" ]; then
            after=$screen
            break
        fi
        grep -q "Could not establish connection with the printer. Make sure it is" "$screen" && message=$screen
    done
    [ -n "$message" ] || fail "$what: no printer message"
    [ -n "$after" ] && grep -q "Filename.*Description" "$after" || fail "$what: no main screen after the message"
}
expect_unreachable "a queue that refuses jobs" -u QUORLAN_PRN PRINTER=quorlan-refusing
expect_unreachable "a missing destination" -u QUORLAN_PRN PRINTER=no-such-queue
expect_unreachable "no scheduler" -u QUORLAN_PRN CUPS_SERVER="$work/no-scheduler.sock"
[ -z "$(jobs_of "$work/refused")" ] || fail "the refusing queue printed"

[ "$failures" -eq 0 ] && echo PASS
[ "$failures" -eq 0 ]
