#!/usr/bin/env bash
# Checks that the built Debian package declares what its programs load: every shared library that
# an ELF file of the package needs (as the dynamic loader resolves it here) is either the
# package's own or belongs to an installed package in the closure of the package's Depends
# (through Depends, Pre-Depends and Provides of the installed packages). A library no package
# owns, or one the loader cannot find, fails too. Exit 77 (skipped) when no package was built.
set -euo pipefail

build_dir=$1
deb=$(ls -t "$build_dir"/pcr1_*.deb 2>/dev/null | head -n 1 || true)
if [ -z "$deb" ]; then
  echo "no package in $build_dir (make package builds it): skipped"
  exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root
dpkg-deb -x "$deb" "$root"
depends=$(dpkg-deb -f "$deb" Depends Pre-Depends | sed 's/^[A-Za-z-]*: //' | tr '\n' ',')
echo "Depends: $depends"

# The libraries the package's ELF files load, resolved as the loader does (the package's own
# private libraries from its lib/ folder).
: >"$scratch/needed"
while IFS= read -r -d '' file; do
  head -c 4 "$file" | grep -q $'^\x7fELF' || continue
  out=$(LD_LIBRARY_PATH=$root/usr/lib ldd "$file" 2>&1) || {
    echo "ldd failed on ${file#"$root"}: $out"
    exit 1
  }
  if grep -q 'not found' <<<"$out"; then
    echo "${file#"$root"} needs a library the loader cannot find:"
    grep 'not found' <<<"$out"
    exit 1
  fi
  # "libx.so.1 => /path (0x...)" and the loader itself "/lib64/ld-linux-x86-64.so.2 (0x...)".
  awk -v f="${file#"$root"}" '$2 == "=>" && $3 ~ /^\// { print f "\t" $3 } $1 ~ /^\// { print f "\t" $1 }' \
    <<<"$out" >>"$scratch/needed"
done < <(find "$root" -type f -print0)
[ -s "$scratch/needed" ] || {
  echo "no ELF file in $deb loads a shared library"
  exit 1
}

# Each outside library's owning package: one dpkg -S over every spelling of its path (the
# database keeps a file under one of /lib or /usr/lib, as the link or as its target).
cut -f2 "$scratch/needed" | grep -v "^$root/" | sort -u >"$scratch/libraries" || true
xargs -a "$scratch/libraries" -d '\n' realpath -e | paste "$scratch/libraries" - >"$scratch/targets"
awk -F'\t' '{ for (i = 1; i <= 2; i++) { p = $i; print p; print (p ~ /^\/usr\// ? substr(p, 5) : "/usr" p) } }' \
  "$scratch/targets" | sort -u >"$scratch/candidates"
xargs -a "$scratch/candidates" -d '\n' dpkg -S 2>/dev/null | sed -E 's/^([^:, ]+)(:[a-z0-9]+)?: (.*)$/\3\t\1/' \
  >"$scratch/owners" || true

# The closure of Depends over the installed packages' own Depends, Pre-Depends and Provides.
dpkg-query -W -f '${Package}\t${Provides}\t${Depends}, ${Pre-Depends}\n' >"$scratch/installed"
awk -F'\t' -v start="$depends" '
  function names(list, out,   parts, n, i, name) {
    gsub(/\([^)]*\)|\[[^]]*\]|<[^>]*>/, "", list)
    n = split(list, parts, /[,|]/)
    for (i = 1; i <= n; i++) {
      name = parts[i]
      gsub(/[ \t]/, "", name)
      sub(/:[a-z0-9]+$/, "", name)
      if (name != "") out[name] = 1
    }
  }
  {
    deps[$1] = $3
    split("", provided)
    names($2, provided)
    for (v in provided) providers[v] = providers[v] " " $1
  }
  END {
    names(start, queue)
    do {
      grew = 0
      for (p in queue) {
        if (p in seen) continue
        seen[p] = 1
        grew = 1
        split("", next_)
        if (p in deps) names(deps[p], next_)
        n = split(providers[p], real, " ")
        for (i = 1; i <= n; i++) next_[real[i]] = 1
        for (q in next_) if (!(q in seen)) queue[q] = 1
      }
    } while (grew)
    for (p in seen) print p
  }' "$scratch/installed" | sort -u >"$scratch/closure"

# Every library a file loads, judged once: the package's own, or owned by a package of the closure.
awk -F'\t' -v root="$root/" '
  FILENAME == ARGV[1] { owner[$1] = $2; next }
  FILENAME == ARGV[2] { inClosure[$1] = 1; next }
  FILENAME == ARGV[3] { target[$1] = $2; next }
  function toggled(p) { return p ~ /^\/usr\// ? substr(p, 5) : "/usr" p }
  {
    file = $1; lib = $2
    if (index(lib, root) == 1) next
    n = split(lib SUBSEP toggled(lib) SUBSEP target[lib] SUBSEP toggled(target[lib]), spellings, SUBSEP)
    found = ""
    for (i = 1; i <= n && found == ""; i++) if (spellings[i] in owner) found = owner[spellings[i]]
    if (found == "") { print file " loads " lib ", which no installed package owns"; bad = 1 }
    else if (!(found in inClosure)) { print file " loads " lib " of package " found ", which the package does not depend on"; bad = 1 }
  }
  END { exit bad }' "$scratch/owners" "$scratch/closure" "$scratch/targets" <(sort -u "$scratch/needed")
echo "$(wc -l <"$scratch/libraries") libraries loaded by $(cut -f1 "$scratch/needed" | sort -u | wc -l) files, all from the package or its dependencies"
