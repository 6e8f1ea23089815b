#!/usr/bin/env bash
# The classroom terminal's systemd units as `cmake --install` puts them: in
# PREFIX/lib/systemd/system, with the prefix's paths, each accepted by
# systemd-analyze verify without a word; kmscon and foot take the options
# the units give them; and the command lines the units run for
# /usr/local are the ones the README gives. Usage: kiosk_unit.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
if ! command -v systemd-analyze >/dev/null; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends systemd >/dev/null 2>&1 || true
  fi
fi
if ! command -v systemd-analyze >/dev/null; then
  echo "systemd-analyze is not installed (Debian: systemd) and cannot be: the units are not verified" >&2
  exit 77
fi
prefix=$(mktemp -d)
staged=$(mktemp -d)
trap 'rm -rf "$prefix" "$staged"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
# As the README's machine has them: installed for /usr/local.
DESTDIR=$staged cmake --install "$build" --prefix /usr/local >/dev/null
units=$prefix/lib/systemd/system
fail() { echo "$*" >&2; exit 1; }

# What each unit must say, each a line of it.
has() {
  local unit=$1
  shift
  [ -f "$units/$unit" ] || fail "no unit at $units/$unit"
  for line in "$@"; do
    grep -qxF -- "$line" "$units/$unit" || fail "$unit lacks: $line"
  done
}
program="--kiosk -C \${CLASS_DIRECTORY} --password-file $prefix/etc/qingwu/kiosk-password"
for unit in qingwu-kiosk@.service qingwu-kiosk-kmscon@.service qingwu-kiosk-cage@.service; do
  has "$unit" "EnvironmentFile=$prefix/etc/qingwu/kiosk.conf" "TTYPath=/dev/%I" "TTYReset=yes" \
    "TTYVHangup=yes" "Restart=always"
  grep -q "^Conflicts=getty@%i.service " "$units/$unit" || fail "$unit does not keep getty off its console"
  case "$(grep '^ExecStart=' "$units/$unit")" in
    "ExecStart=$prefix/bin/qingwu $program" | "ExecStart="*" $prefix/bin/qingwu $program") ;;
    *) fail "$unit does not run the kiosk" ;;
  esac
done
has qingwu-kiosk@.service "User=qingwu-kiosk" "Group=qingwu-kiosk" "Environment=LANG=C.UTF-8" \
  "ExecStart=$prefix/bin/qingwu $program" "StandardInput=tty" "StandardOutput=tty" \
  "WantedBy=multi-user.target"
# kmscon runs as root; the kiosk in it as its account, with its language.
has qingwu-kiosk-kmscon@.service "WantedBy=multi-user.target"
grep -q "^ExecStart=/usr/bin/kmscon --vt=%I .* --sb-size=0 .* --login -- /usr/bin/setpriv --reuid=qingwu-kiosk --regid=qingwu-kiosk --init-groups /usr/bin/env LANG=C.UTF-8 $prefix/bin/qingwu " \
  "$units/qingwu-kiosk-kmscon@.service" || fail "the kmscon unit does not run the kiosk as its account"
has qingwu-kiosk-cage@.service "User=qingwu-kiosk" "Group=qingwu-kiosk" "PAMName=login" \
  "Environment=LANG=C.UTF-8 XDG_SESSION_TYPE=wayland" "WantedBy=graphical.target"
grep -q "^ExecStart=/usr/bin/cage -- /usr/bin/foot --config=/dev/null .*--override=scrollback.lines=0 .*--override=key-bindings.spawn-terminal=none " \
  "$units/qingwu-kiosk-cage@.service" || fail "the cage unit's foot keeps a scrollback or opens terminals"

# verify warns of an unknown key or a bad value and still succeeds: any
# word about a unit is a failure. It also wants each unit's programs, so a
# unit whose compositor or console is not installed is left unverified.
unverified=()
verify() {
  local unit=$1 instance=$2 needs=$3
  if [ ! -x "$needs" ]; then
    unverified+=("$unit (no $needs)")
    return
  fi
  local out
  out=$(cd "$prefix" && MANPATH="$prefix/share/man:" systemd-analyze verify "$units/$instance" 2>&1) ||
    fail "$out"
  [ -z "$out" ] || fail "systemd-analyze verify says of $instance:
$out"
  echo "verified: $units/$instance"
}
verify qingwu-kiosk@.service qingwu-kiosk@tty2.service "$prefix/bin/qingwu"
verify qingwu-kiosk-kmscon@.service qingwu-kiosk-kmscon@tty2.service /usr/bin/kmscon
verify qingwu-kiosk-cage@.service qingwu-kiosk-cage@tty7.service /usr/bin/cage

# The arguments of a unit's ExecStart, one a line, as systemd splits them.
arguments() {
  sed -n 's/^ExecStart=//p' "$1" | xargs printf '%s\n'
}
# kmscon refuses an option it does not know, or a bad key, before --help.
if [ -x /usr/bin/kmscon ]; then
  mapfile -t kmscon < <(arguments "$units/qingwu-kiosk-kmscon@.service" | sed '/^--login$/,$d' | tail -n +2)
  kmscon "${kmscon[@]/\%I/tty2}" --help >/dev/null 2>&1 || fail "kmscon refuses: ${kmscon[*]}"
fi
if [ -x /usr/bin/foot ]; then
  mapfile -t foot < <(arguments "$units/qingwu-kiosk-cage@.service" | sed -n '/^\/usr\/bin\/foot$/,$p' |
    sed '1d' | grep -e '^--config=' -e '^--override=')
  HOME=$prefix foot "${foot[@]}" --check-config >/dev/null 2>&1 || fail "foot refuses: ${foot[*]}"
fi

# The README gives the command lines of the kmscon and cage units as the
# install for /usr/local writes them, and the kmscon line of /etc/inittab
# is the unit's on tty2 for the README's class directory.
readme=$source/README.md
for unit in qingwu-kiosk-kmscon@.service qingwu-kiosk-cage@.service; do
  line=$(grep '^ExecStart=' "$staged/usr/local/lib/systemd/system/$unit")
  grep -qxF -- "    $line" "$readme" || fail "the README does not give $unit's command line: $line"
done
kmscon_line=$(sed -n 's/^ExecStart=//p' "$staged/usr/local/lib/systemd/system/qingwu-kiosk-kmscon@.service" |
  sed -e 's/%I/tty2/' -e 's|\${CLASS_DIRECTORY}|/home/teacher/class-3|')
grep -qxF -- "    k2:2345:respawn:$kmscon_line" "$readme" ||
  fail "the README's kmscon line for /etc/inittab is not the unit's: k2:2345:respawn:$kmscon_line"

if [ ${#unverified[@]} -gt 0 ]; then
  echo "not verified, its programs are not installed (scripts/install_packages.sh test): ${unverified[*]}" >&2
  exit 77
fi
