#!/usr/bin/env bash
# The host may bring a Qt as old as 5.12, and Windows refuses to load a module
# that imports a function its Qt lacks. Lists the Qt functions that the shipped
# code's own objects import (core, bridge, entry; not the statically linked
# QtUiTools, which comes from the host's Qt on Windows), each with the Qt
# version it appeared in as Debian's symbols files record it, and compares them
# with the reviewed list scripts/qt-imports.txt. Fails on a function newer than
# the floor, on one missing from the list, on a listed one no longer used, and
# on what it cannot check: a Qt library the modules load with no symbols file,
# or an import from one that its symbols file does not list.
#   check-qt-floor.sh [build dir]           check (default build-dev/)
#   check-qt-floor.sh [build dir] --update  rewrite the list, if all are within the floor
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C
build_dir=${1:-build-dev}
update=${2:-}
list=scripts/qt-imports.txt
floor=5.12

# The shipped modules' link inputs that the build made: their objects and the
# project's static libraries, not the system's.
objects=()
for module in "$build_dir"/plugin/OrvintaMoCap/*.so; do
  rel=${module#"$build_dir"/}
  while read -r input; do
    case $input in /*) ;; *.o | *.a) objects+=("$build_dir/$input") ;; esac
  done < <(ninja -C "$build_dir" -t query "$rel" |
           sed -n '/^  input:/,/^  outputs:/p' | sed 's/^ *|* *//')
done
if [ ${#objects[@]} -eq 0 ]; then
  echo "check-qt-floor: no shipped module built in $build_dir" >&2
  exit 1
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The Qt libraries the modules load, each with the symbols file of the Debian
# package that ships it (its header line names the library). A library
# without one would leave its imports unchecked: that fails.
modules=("$build_dir"/plugin/OrvintaMoCap/*.so)
readelf -d "${modules[@]}" | sed -n 's/.*(NEEDED).*\[\(libQt5[^]]*\)\].*/\1/p' | sort -u \
  >"$scratch/qt-needed"
ldd "${modules[@]}" | awk '$2 == "=>" { print $1 "\t" $3 }' | sort -u |
  join -t $'\t' "$scratch/qt-needed" - >"$scratch/qt-libraries"
if [ ! -s "$scratch/qt-libraries" ]; then
  echo "check-qt-floor: the shipped modules load no Qt library (ldd found none)" >&2
  exit 1
fi
symbols_files=()
while IFS=$'\t' read -r soname path; do
  file=$(grep -l -m 1 "^$soname " /var/lib/dpkg/info/*.symbols 2>/dev/null | head -n 1 || true)
  if [ -z "$file" ]; then
    echo "check-qt-floor: no Debian symbols file lists $soname ($path), which the modules" \
      "load: its imports cannot be checked" >&2
    exit 1
  fi
  symbols_files+=("$file")
  nm -D --defined-only --format=just-symbols "$path" | sed 's/@.*//' >>"$scratch/qt-exports"
done <"$scratch/qt-libraries"

# Debian's tag, "5.14.1" or "5.2.0~alpha1", as major.minor; a private API's
# tag is not a version and stays as it is.
awk '/^ [^ ]+@Qt_5/ {
       sub(/^\([^)]*\)/, "", $1); split($1, name, "@"); version = $NF; sub(/~.*/, "", version)
       if (version ~ /^5\.[0-9]+/) { split(version, v, "."); version = v[1] "." v[2] }
       print name[1] "\t" version
     }' "${symbols_files[@]}" | sort -u -k1,1 >"$scratch/qt"
printf '%s\n' "${objects[@]}" | sort -u | xargs nm --undefined-only --format=just-symbols 2>/dev/null |
  grep -v ':$' | sort -u >"$scratch/imports"
join -t $'\t' "$scratch/imports" "$scratch/qt" >"$scratch/joined"
# An import that a Qt library exports but its symbols file does not list has
# no version to check: it fails rather than drop out of the list.
sort -u "$scratch/qt-exports" | comm -12 - "$scratch/imports" | comm -23 - <(cut -f1 "$scratch/qt") \
  >"$scratch/unlisted"
if [ -s "$scratch/unlisted" ]; then
  echo "check-qt-floor: the shipped code imports Qt functions that no symbols file lists:" >&2
  c++filt <"$scratch/unlisted" | sed 's/^/  /' >&2
  exit 1
fi
paste <(cut -f2 "$scratch/joined") <(cut -f1 "$scratch/joined" | c++filt) | sort -t $'\t' -k2 \
  >"$scratch/current"

within_floor() {
  [[ $1 =~ ^5\.([0-9]+)$ ]] && [ "${BASH_REMATCH[1]}" -le "${floor#5.}" ]
}
newer=$(while IFS=$'\t' read -r version name; do
  within_floor "$version" || printf '  %s\t%s\n' "$version" "$name"
done <"$scratch/current")
if [ -n "$newer" ]; then
  echo "check-qt-floor: the shipped code imports Qt functions newer than $floor (or private):" >&2
  echo "$newer" >&2
  exit 1
fi

if [ "$update" = --update ]; then
  { echo "# The Qt functions the shipped code imports, each with the Qt version it appeared"
    echo "# in (as Debian's symbols files record it; Debian skipped 5.13). Reviewed: none is"
    echo "# newer than $floor. Written by scripts/check-qt-floor.sh --update."
    cat "$scratch/current"; } >"$list"
  echo "check-qt-floor: $list rewritten ($(wc -l <"$scratch/current") functions)"
  exit 0
fi

if [ ! -f "$list" ]; then
  echo "check-qt-floor: $list is missing: review the list above, then run --update" >&2
  cat "$scratch/current" >&2
  exit 1
fi
grep -v '^#' "$list" | sort >"$scratch/reviewed"
sort "$scratch/current" >"$scratch/current-sorted"
added=$(comm -23 "$scratch/current-sorted" "$scratch/reviewed")
gone=$(comm -13 "$scratch/current-sorted" "$scratch/reviewed")
if [ -n "$added$gone" ]; then
  [ -n "$added" ] && printf 'check-qt-floor: imported but not in %s:\n%s\n' "$list" "$added" >&2
  [ -n "$gone" ] && printf 'check-qt-floor: in %s but no longer imported:\n%s\n' "$list" "$gone" >&2
  echo "check-qt-floor: review them, then run scripts/check-qt-floor.sh $build_dir --update" >&2
  exit 1
fi
newest=$(sort -t $'\t' -k1,1V "$scratch/current" | tail -n 1)
echo "check-qt-floor: $(wc -l <"$scratch/current") Qt functions imported, all in Qt $floor;" \
  "newest: ${newest/$'\t'/ }"
