#!/usr/bin/env bash
# The layers and their direction: a file's quoted includes reach only the folders that
# its folder may use, as the table below says. A folder not in the table may use
# nothing but itself, so a new folder is placed in the layers before it is used.
#   layers_test.sh SOURCE_ROOT
set -uo pipefail
root=${1:?usage: layers_test.sh SOURCE_ROOT}
cd "$root" || exit 2

# FOLDER: the folders its files may include (besides their own).
declare -A may_use=(
    [common/platform/host]="common/platform/charset"
    # The two implementations of the host's interface, one chosen at build time.
    [common/platform/host/posix]="common/platform/host common/platform/charset"
    [common/platform/host/windows]="common/platform/host common/platform/charset"
    [common/platform/charset]=""
    [common/platform/pc]="common/platform/host common/platform/charset"
    [common/platform/presentation]="common/platform/pc common/platform/host common/platform/charset"
    [common/platform/printer]="common/platform/host/posix common/platform/presentation common/platform/pc common/platform/host common/platform/charset"
    [common/platform/dos]="common/platform/printer common/platform/presentation common/platform/pc common/platform/host common/platform/charset"
    [common/platform/presentation/headless]="common/platform/presentation common/platform/pc common/platform/host common/platform/charset"
    [common/platform/presentation/plain]="common/platform/presentation common/platform/pc common/platform/host common/platform/charset"
    [common/platform/presentation/terminal]="common/platform/host/posix common/platform/presentation common/platform/pc common/platform/host common/platform/charset"
    [common/platform/presentation/console]="common/platform/presentation/terminal common/platform/presentation common/platform/pc common/platform/host common/platform/charset"
    [common/platform/presentation/pictures]="common/platform/presentation/terminal common/platform/presentation common/platform/pc common/platform/host common/platform/charset"
    [common/platform/program]="common/platform/presentation/headless common/platform/presentation/plain common/platform/presentation/terminal common/platform/presentation/pictures common/platform/presentation/console common/platform/presentation common/platform/dos common/platform/pc common/platform/host common/platform/charset"
    [common]="common/platform/dos common/platform/pc common/platform/host common/platform/charset"
    # The programs: map file facts, the DOS services, the PC's devices and the services
    # of the presentation; never the host, nor a presentation itself.
    [manager]="common common/platform/program common/platform/presentation common/platform/dos common/platform/pc common/platform/charset"
    [lister]="common common/platform/program common/platform/presentation common/platform/dos common/platform/pc common/platform/charset"
)

failures=0
checked=0
while IFS= read -r file; do
    folder=$(dirname "$file")
    while IFS= read -r include; do
        # Includes are written from common/ (platform/..., mapfile.hpp) or beside the file.
        if [ -e "common/$include" ]; then target=$(dirname "common/$include"); else target=$(dirname "$folder/$include"); fi
        target=${target%/.}
        checked=$((checked + 1))
        [ "$target" = "$folder" ] && continue
        if ! [[ " ${may_use[$folder]-} " == *" $target "* ]]; then
            echo "FAIL: $file includes $include: $folder may not use $target"
            failures=$((failures + 1))
        fi
    done < <(grep -o '#include "[^"]*"' "$file" | sed 's/#include "\(.*\)"/\1/')
done < <(find common manager lister -name '*.cpp' -o -name '*.hpp' | sort)

echo "$checked includes checked, $failures against the layers"
exit $((failures > 0))
