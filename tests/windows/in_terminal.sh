#!/usr/bin/env bash
# Runs a Windows program under Wine with a terminal of its own (a pseudo-terminal from
# script), so that Wine gives it a console; ends with the program's exit code.
#   in_terminal.sh PROGRAM.exe ARGS...
set -u
command=$(printf '%q ' wine "$@")
exec script --quiet --flush --return --command "$command" /dev/null
