#!/usr/bin/env bash
# Unpacks the built Debian package into a scratch root and runs the packaged workstation check
# there against a demo plant made by the packaged tools, without the traceability service.
# Exit 77 (skipped) when no package was built.
set -euo pipefail

build_dir=$1
deb=$(ls -t "$build_dir"/pcr1_*.deb 2>/dev/null | head -n 1 || true)
if [ -z "$deb" ]; then
  echo "no package in $build_dir (make package builds it): skipped"
  exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg -x "$deb" "$scratch/root"
root=$scratch/root
for f in usr/bin/pcr1-host usr/bin/pcr1-plantdb usr/bin/ecotrace-standin usr/lib/libpcr1.so \
  usr/share/applications/pcr1-station.desktop; do
  [ -e "$root/$f" ] || { echo "the package lacks /$f"; exit 1; }
done
grep -q '^Exec=pcr1-host --fullscreen /etc/pcr1/connection$' "$root/usr/share/applications/pcr1-station.desktop"

"$root/usr/bin/pcr1-plantdb" demo "$scratch/plant" --documents 20 >/dev/null
PCR1_CONFIG=$scratch/plant/pcr1.conf PCR1_LIBRARY=$root/usr/lib/libpcr1.so \
  "$root/usr/bin/pcr1-host" --check "$scratch/plant/demo.conn" --offline
