#!/usr/bin/env bash
# The directory printout through a real print queue: a private CUPS scheduler with
# two queues whose backend appends each job to a file of its own, lpr from cups-bsd,
# and PRINTER choosing the queue. The listing must arrive byte for byte as it does
# in a printer file. Ends with 77 (skipped) when the scheduler cannot be started.
#
# Environment (set by CTest): QUORLAN_BIN, SAMPLE_BIN.
set -u
: "${QUORLAN_BIN:?QUORLAN_BIN must name the quorlan binary}"
: "${SAMPLE_BIN:?SAMPLE_BIN must name make-sample-maps}"
Skip=77

skip() {
    echo "SKIPPED: $*"
    exit "$Skip"
}
for tool in cupsd lpadmin lpstat lpr; do
    command -v "$tool" >/dev/null 2>&1 || PATH="$PATH:/usr/sbin" command -v "$tool" >/dev/null 2>&1 ||
        skip "$tool is not installed (the test command installs cups-daemon, cups-client and cups-bsd)"
done
export PATH="$PATH:/usr/sbin"
[ -x /usr/lib/cups/daemon/cups-exec ] || skip "/usr/lib/cups/daemon/cups-exec is missing"

work=$(mktemp -d "${TMPDIR:-/tmp}/quorlan-cups.XXXXXX")
chmod 755 "$work"
cupsd_pid=""
queues=()
cleanup() {
    for queue in "${queues[@]}"; do lpadmin -x "$queue" >/dev/null 2>&1; done
    if [ -n "$cupsd_pid" ]; then
        kill "$cupsd_pid" 2>/dev/null
        wait "$cupsd_pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The scheduler's own tree: configuration, spool, state, logs, and a ServerBin
# whose helpers are the system's and whose one backend is ours.
cups="$work/cups"
mkdir -p "$cups/etc" "$cups/spool/tmp" "$cups/cache" "$cups/state" "$cups/log" "$cups/bin/backend"
chmod 700 "$cups/spool/tmp"
# Only the helper that starts backends; a raw queue runs no filters.
ln -s /usr/lib/cups/daemon "$cups/bin/daemon"
socket="$cups/cups.sock"
cat >"$cups/bin/backend/appendfile" <<'BACKEND'
#!/bin/sh
# appendfile:/path: every job's data appended to /path.
if [ $# -eq 0 ]; then
    echo 'direct appendfile "Unknown" "Append each job to a file"'
    exit 0
fi
out=${DEVICE_URI#appendfile:}
if [ $# -ge 6 ]; then
    cat "$6" >>"$out" || exit 1
else
    cat >>"$out" || exit 1
fi
exit 0
BACKEND
# Mode 700: the scheduler runs it as its owner, who can write the output files.
chmod 700 "$cups/bin/backend/appendfile"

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

# Two queues; the first is the default, so PRINTER alone sends a job to the second.
for queue in quorlan-first quorlan-second; do
    if ! lpadmin -p "$queue" -E -v "appendfile:$work/$queue.out" >"$work/lpadmin.log" 2>&1; then
        cat "$work/lpadmin.log" "$cups/log/error_log" 2>/dev/null | tail -n 20
        fail "lpadmin could not add the queue $queue"
        exit 1
    fi
    queues+=("$queue")
    : >"$work/$queue.out"
done
lpadmin -d quorlan-first >/dev/null 2>&1 || fail "lpadmin could not make quorlan-first the default"

maps="$work/maps"
"$SAMPLE_BIN" "$maps" --editor /bin/true >/dev/null || { fail "make-sample-maps failed"; exit 1; }
echo "P y Esc" >"$work/keys"
print_with() {  # ENV...: runs quorlan headless with P y Esc
    (cd "$maps" && env "$@" QUORLAN_DISPLAY=headless QUORLAN_KEYS="$work/keys" SOURCE_DATE_EPOCH=826200000 \
        "$QUORLAN_BIN" >"$work/quorlan.log" 2>&1)
}

# The same listing into a printer file, for comparison.
print_with QUORLAN_PRN="$work/reference.out" || fail "printing to a file ended with $?"
[ -s "$work/reference.out" ] || fail "no reference listing"

print_with -u QUORLAN_PRN PRINTER=quorlan-second
code=$?
[ "$code" -eq 0 ] || fail "printing through lpr ended with $code: $(cat "$work/quorlan.log")"
# lpr returns once the job is queued; the backend writes it a moment later.
for _ in $(seq 1 200); do
    [ -z "$(lpstat -o 2>/dev/null)" ] && [ -s "$work/quorlan-second.out" ] && break
    sleep 0.1
done
if ! cmp -s "$work/reference.out" "$work/quorlan-second.out"; then
    fail "the queue's output differs from the listing:"
    cmp "$work/reference.out" "$work/quorlan-second.out"
    tail -n 20 "$cups/log/error_log" 2>/dev/null
fi
[ -s "$work/quorlan-first.out" ] && fail "the default queue got a job although PRINTER named the other"

[ "$failures" -eq 0 ] && echo PASS
[ "$failures" -eq 0 ]
