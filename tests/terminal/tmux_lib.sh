# Shared by the terminal tests (sourced): a private tmux server whose one pane runs a
# plain interactive bash, typing into it as a user would, and polling what it shows.
#
# Environment (set by CTest): QUORLAN_BIN, BRINDEX_DIR, SAMPLE_BIN, TESTS_DIR.
# In the pane, `run PROGRAM ARGS...` records the terminal settings before and after
# the program, its process id ($WORK/pid) and its exit code ($WORK/code).

set -u
: "${QUORLAN_BIN:?QUORLAN_BIN must name the quorlan binary}"
: "${SAMPLE_BIN:?SAMPLE_BIN must name make-sample-maps}"
BRINDEX_DIR=${BRINDEX_DIR:-}

if ! command -v tmux >/dev/null 2>&1; then
    echo "FAIL: tmux is not installed (the test command installs it)"
    exit 1
fi

unset TMUX TMUX_PANE
# Character-wise text handling here, and tmux treating the pane's text as UTF-8.
export LC_ALL=C.UTF-8
WORK=$(mktemp -d "${TMPDIR:-/tmp}/quorlan-terminal.XXXXXX")
SOCKET="quorlan-test-$(basename "$0" .sh)-$$"
WAIT_SECONDS=${WAIT_SECONDS:-20}  # sanitizer builds on a loaded CI machine are slow
FAILURES=0

tm() { tmux -L "$SOCKET" -f "$WORK/tmux.conf" "$@"; }

# tmux leaves its socket file behind when the server is killed.
SOCKET_PATH="${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$SOCKET"
cleanup() {
    tm kill-server >/dev/null 2>&1
    rm -f "$SOCKET_PATH"
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    FAILURES=$((FAILURES + 1))
}

# Ends the test: the pane as it is now when something failed.
finish() {
    if [ "$FAILURES" -gt 0 ]; then
        echo "--- pane at the end:"
        screen_text 2>/dev/null
        exit 1
    fi
    echo "PASS"
    exit 0
}

cat >"$WORK/tmux.conf" <<'EOF'
set -g status off
set -g history-limit 2000
set -g remain-on-exit off
EOF

# Starts (or restarts) the pane: WIDTH HEIGHT DIRECTORY.
# Ends the pane's server and waits until its process is gone: a new session asked
# of a server that is still shutting down is lost with it.
stop_server() {
    local pid state deadline=$((SECONDS + WAIT_SECONDS))
    pid=$(tm display-message -p '#{pid}' 2>/dev/null) || pid=""
    tm kill-server >/dev/null 2>&1
    [ -n "$pid" ] || return 0
    while [ $SECONDS -le $deadline ]; do
        state=$(sed 's/^.*) //' "/proc/$pid/stat" 2>/dev/null | cut -c1) || state=""
        { [ -z "$state" ] || [ "$state" = Z ]; } && return 0
        sleep 0.05
    done
    echo "the old tmux server (pid $pid) did not end"
}

start_shell() {
    local width=$1 height=$2 dir=$3
    stop_server
    local bins
    bins="$(dirname "$QUORLAN_BIN")"
    [ -n "$BRINDEX_DIR" ] && bins="$bins:$BRINDEX_DIR"
    cat >"$WORK/bashrc" <<EOF
PS1='\$ '
HISTFILE=/dev/null
PATH="$bins:\$PATH"
unset PROMPT_COMMAND
bind 'set enable-bracketed-paste off' 2>/dev/null
# The settings after the program are read by a shell between it and the pane's shell,
# before the pane's shell could put back settings of its own.
run() {
    rm -f "$WORK/code" "$WORK/pid"
    stty -a >"$WORK/stty.before"
    bash -c 'echo \$\$ >"\$0"; "\$@"; code=\$?; stty -a >"$WORK/stty.after"; exit \$code' "$WORK/pid" "\$@"
    echo \$? >"$WORK/code"
}
# The program as a job of the pane's shell, for job control (stop, fg).
run_job() {
    rm -f "$WORK/code" "$WORK/pid"
    stty -a >"$WORK/stty.before"
    bash -c 'echo \$\$ >"\$0"; echo \$\$ >"\$0.program"; exec "\$@"' "$WORK/pid" "\$@"
    local code=\$?
    stty -a >"$WORK/stty.after"
    echo \$code >"$WORK/code"
}
EOF
    tm new-session -d -s main -x "$width" -y "$height" -c "$dir" \
        "env -u TMUX CI=${CI:-} bash --noprofile --rcfile '$WORK/bashrc' -i" ||
        fail "tmux could not start the pane"
    wait_for_regex '^\$ *$' || fail "the shell did not start"
}

screen_text() { tm capture-pane -p -t main; }
# The screen with the lines scrolled off above it.
history_text() { tm capture-pane -p -S - -t main; }
screen_colours() { tm capture-pane -p -e -t main; }
screen_row() { screen_text | sed -n "${1}p"; }
cursor_place() { tm display-message -p -t main '#{cursor_x},#{cursor_y}'; }
pane_size() { tm display-message -p -t main '#{pane_width}x#{pane_height}'; }

# The colours of the cell at ROW COL (1-based) as SGR parameters: "FG BG", each
# "default", "38;2;R;G;B", "38;5;N" or an ANSI number ("34", "101"). capture-pane -e
# gives colour changes only, carried on from cell to cell and row to row.
cell_colours() {
    screen_colours | LC_ALL=C awk -v R="$1" -v C="$2" '
        function apply(params,   parts, count, k, p) {
            count = split(params, parts, ";")
            if (count == 0) { fg = "default"; bg = "default" }
            for (k = 1; k <= count; k++) {
                p = parts[k] + 0
                if (p == 0) { fg = "default"; bg = "default" }
                else if ((p == 38 || p == 48) && parts[k + 1] == 2) {
                    v = p ";2;" parts[k + 2] ";" parts[k + 3] ";" parts[k + 4]; k += 4
                    if (p == 38) fg = v; else bg = v
                } else if ((p == 38 || p == 48) && parts[k + 1] == 5) {
                    v = p ";5;" parts[k + 2]; k += 2
                    if (p == 38) fg = v; else bg = v
                } else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97)) fg = p
                else if ((p >= 40 && p <= 47) || (p >= 100 && p <= 107)) bg = p
                else if (p == 39) fg = "default"
                else if (p == 49) bg = "default"
            }
        }
        BEGIN { for (i = 1; i < 256; i++) ord[sprintf("%c", i)] = i; fg = "default"; bg = "default" }
        {
            line = $0; n = length(line); col = 0; i = 1
            while (i <= n) {
                ch = substr(line, i, 1)
                if (ch == "\033") {
                    j = i + 2; params = ""
                    while (j <= n && substr(line, j, 1) !~ /[@-~]/) { params = params substr(line, j, 1); j++ }
                    if (substr(line, j, 1) == "m") apply(params)
                    i = j + 1
                    continue
                }
                b = ord[ch]
                if (b < 128 || b >= 192) {
                    col++
                    if (NR == R && col == C) { print fg " " bg; found = 1; exit }
                }
                i++
            }
            if (NR == R) { print fg " " bg; found = 1; exit }  # past the last glyph: as it stands
        }'
}

# Types keys (tmux key names: Down, PgUp, Escape, BSpace, C-c, Enter ...).
keys() { tm send-keys -t main "$@"; }
# Types text literally.
type_text() { tm send-keys -t main -l -- "$1"; }
# Types a command at the prompt and presses Enter.
command_line() {
    type_text "$1"
    keys Enter
}

# Types `run ARGS` at the prompt: the program is started through the pane's run
# function, whose results of any earlier run are removed first.
run_in_pane() {
    rm -f "$WORK/code" "$WORK/pid" "$WORK/pid.program" "$WORK/stty.before" "$WORK/stty.after"
    command_line "run $*"
}
job_in_pane() {
    rm -f "$WORK/code" "$WORK/pid" "$WORK/pid.program" "$WORK/stty.before" "$WORK/stty.after"
    command_line "run_job $*"
}

# Polls until the pane's text does (or, with "!", does not) match: poll_screen
# WHAT LIMIT [!] GREP-FLAGS PATTERN. Prints WHAT when the time is up.
poll_screen() {
    local what=$1 limit=$2
    shift 2
    local negate=""
    if [ "$1" = "!" ]; then
        negate=1
        shift
    fi
    local deadline=$((SECONDS + limit))
    while [ $SECONDS -le $deadline ]; do
        if screen_text | grep -q "$@"; then
            [ -z "$negate" ] && return 0
        else
            [ -n "$negate" ] && return 0
        fi
        sleep 0.05
    done
    echo "timed out waiting $what"
    return 1
}

# Polls until the pane shows TEXT (fixed string) or the time is up.
wait_for() { poll_screen "for: $1" "${2:-$WAIT_SECONDS}" -F -- "$1"; }

wait_for_regex() { poll_screen "for /$1/" "${2:-$WAIT_SECONDS}" -E -- "$1"; }

# Polls until the pane no longer shows TEXT.
wait_for_gone() { poll_screen "for this to go: $1" "${2:-$WAIT_SECONDS}" ! -F -- "$1"; }

# Waits for the program started with `run` to end; prints its exit code.
wait_for_exit() {
    local limit=${1:-$WAIT_SECONDS}
    local deadline=$((SECONDS + limit))
    while [ $SECONDS -le $deadline ]; do
        if [ -s "$WORK/code" ]; then
            cat "$WORK/code"
            return 0
        fi
        sleep 0.05
    done
    echo "timeout"
    return 1
}

# Waits for a background process of the test itself: PID WHAT. One still running after
# WAIT_SECONDS is ended, and the test fails.
wait_for_process() {
    local pid=$1 what=$2 deadline=$((SECONDS + WAIT_SECONDS))
    while kill -0 "$pid" 2>/dev/null; do
        if [ $SECONDS -gt $deadline ]; then
            kill "$pid" 2>/dev/null
            fail "$what did not end"
            break
        fi
        sleep 0.05
    done
    wait "$pid" 2>/dev/null
}

# The process id of the program started with `run` (the child of the shell between)
# or `run_job`.
program_pid() {
    local deadline=$((SECONDS + WAIT_SECONDS)) wrapper children
    while [ $SECONDS -le $deadline ]; do
        if [ -s "$WORK/pid.program" ]; then
            cat "$WORK/pid.program"
            return 0
        fi
        if [ -s "$WORK/pid" ]; then
            wrapper=$(cat "$WORK/pid")
            children=$(cat "/proc/$wrapper/task/$wrapper/children" 2>/dev/null)
            if [ -n "$children" ]; then
                echo "${children%% *}"
                return 0
            fi
        fi
        sleep 0.05
    done
    return 1
}

# The program left the terminal settings exactly as it found them.
# (The window size is no setting: a test may resize the window meanwhile.)
expect_settings_restored() {
    if ! diff -u <(sed 's/rows [0-9]*; columns [0-9]*;//' "$WORK/stty.before") \
        <(sed 's/rows [0-9]*; columns [0-9]*;//' "$WORK/stty.after") >"$WORK/stty.diff"; then
        fail "$1: terminal settings changed:"
        cat "$WORK/stty.diff"
    fi
}

expect_code() {
    local expected=$1 what=$2 code
    code=$(wait_for_exit) || { fail "$what: the program did not end"; return; }
    [ "$code" = "$expected" ] || fail "$what: exit code $code, expected $expected"
}

expect_screen_has() {
    screen_text | grep -qF -- "$1" || fail "$2: the pane does not show: $1"
}

# Nothing of the full screen is left anywhere in the normal screen or its history.
expect_full_screen_gone() {
    if history_text | grep -qF -e "Filename" -e "┌─"; then fail "$1: main screen text on the normal screen"; fi
}

expect_screen_lacks() {
    if screen_text | grep -qF -- "$1"; then fail "$2: the pane still shows: $1"; fi
}

# Back at the prompt, on the normal screen: the cursor on the last line that shows
# something, which is the prompt.
expect_prompt_back() {
    wait_for_regex '^\$ *$' >/dev/null || { fail "$1: no prompt after the program"; return; }
    local last
    last=$(screen_text | grep -n . | tail -n 1 | cut -d: -f1)
    local row=$(( $(cursor_place | cut -d, -f2) + 1 ))
    [ "$row" = "$last" ] || fail "$1: cursor on row $row, last text on row $last"
    [[ "$(screen_row "$last")" =~ ^\$\ *$ ]] || fail "$1: the last row is not the prompt: $(screen_row "$last")"
}

# A sample folder: DIR (created). Extra arguments go to make-sample-maps.
make_demo() {
    "$SAMPLE_BIN" "$1" --editor /bin/true >/dev/null || { echo "FAIL: make-sample-maps failed"; exit 1; }
}

map_count() { ls "$1" | grep -ci '\.pud$'; }

# --- The main screen. `count` is the number of maps in the folder shown.
counter() { printf '%4d/%4d' "$1" "$count"; }

expect_row() {
    local row=$1 expected=$2 what=$3 actual
    actual=$(screen_row "$row")
    [ "$actual" = "$expected" ] || fail "$what: row $row reads '$actual', expected '$expected'"
}
expect_colours() {
    local row=$1 col=$2 expected=$3 what=$4 actual
    actual=$(cell_colours "$row" "$col")
    [ "$actual" = "$expected" ] || fail "$what: cell $col,$row in '$actual', expected '$expected'"
}
expect_cursor() {
    local actual
    actual=$(cursor_place)
    [ "$actual" = "$(($1 - 1)),$(($2 - 1))" ] || fail "$3: cursor at $actual (0-based), expected column $1 row $2"
}
wait_for_counter() { wait_for " $(counter "$1") Enter/D" || fail "$2: the counter does not read $(counter "$1")"; }

# The frame and help bars that never change.
check_frame() {
    local what=$1 row line
    expect_row 1 "  Up/Down/PgUp/PgDn=Select  Del=Erase  E=Edit  P=Print List  G=Graphical Mode" "$what"
    line=$(printf '─%.0s' $(seq 78))
    expect_row 2 "┌─Filename─────Description───────────────────Terrain───Size─────────────────DI─┐" "$what"
    expect_row 24 "└${line}┘" "$what"
    for row in $(seq 3 23); do
        [[ "$(screen_row "$row")" =~ ^│.{77}[▒█]│$ ]] || fail "$what: row $row is no list row: $(screen_row "$row")"
    done
}

