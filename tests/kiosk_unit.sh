#!/usr/bin/env bash
# The classroom terminal's systemd unit as `cmake --install` puts it: in
# PREFIX/lib/systemd/system, with the prefix's paths, and accepted by
# systemd-analyze verify without a word. Usage: kiosk_unit.sh BUILD_DIR
set -euo pipefail
build=$1
if ! command -v systemd-analyze >/dev/null; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends systemd >/dev/null 2>&1 || true
  fi
fi
if ! command -v systemd-analyze >/dev/null; then
  echo "systemd-analyze is not installed (Debian: systemd) and cannot be: the unit is not verified" >&2
  exit 77
fi
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
unit="$prefix/lib/systemd/system/qingwu-kiosk@.service"
[ -f "$unit" ] || { echo "no unit at $unit" >&2; exit 1; }

# What the unit must say, each a line of it.
for line in "User=qingwu-kiosk" "Group=qingwu-kiosk" "Environment=LANG=C.UTF-8" \
    "ExecStart=$prefix/bin/qingwu --kiosk -C \${CLASS_DIRECTORY} --password-file $prefix/etc/qingwu/kiosk-password" \
    "EnvironmentFile=$prefix/etc/qingwu/kiosk.conf" \
    "StandardInput=tty" "StandardOutput=tty" "TTYPath=/dev/%I" "TTYReset=yes" "TTYVHangup=yes" \
    "Restart=always" "WantedBy=multi-user.target" "Conflicts=getty@%i.service"; do
  grep -qxF -- "$line" "$unit" || { echo "the unit lacks: $line" >&2; exit 1; }
done

# verify warns of an unknown key or a bad value and still succeeds: any
# word about the unit is a failure. man finds the page where it was put.
out=$(cd "$prefix" && MANPATH="$prefix/share/man:" systemd-analyze verify \
  "$prefix/lib/systemd/system/qingwu-kiosk@tty2.service" 2>&1) || { echo "$out" >&2; exit 1; }
if [ -n "$out" ]; then
  echo "systemd-analyze verify says:" >&2
  echo "$out" >&2
  exit 1
fi
echo "verified: $unit"
