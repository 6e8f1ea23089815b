#!/usr/bin/env bash
# Installs the Debian packages that qingwu needs when they are missing:
#   scripts/install_packages.sh build   what the program's build needs
#   scripts/install_packages.sh test    that, and what the tests use
# As root it installs them with apt-get. Otherwise it names them, and fails
# when the build would: without a test tool, the tests that need it skip.
set -euo pipefail
need=${1:-build}

missing=()
command -v g++ >/dev/null || missing+=(g++)
command -v cmake >/dev/null || missing+=(cmake)
[ -f /usr/include/crypt.h ] || missing+=(libcrypt-dev)
[ -f /usr/include/csv.h ] || missing+=(libcsv-dev)
[ -f /usr/include/xlsxwriter.h ] || missing+=(libxlsxwriter-dev)
ls /usr/include/liborcus-*/orcus/orcus_xlsx.hpp >/dev/null 2>&1 || missing+=(liborcus-dev)
[ -f /usr/include/editline/readline.h ] || missing+=(libedit-dev)
[ -f /usr/include/seccomp.h ] || missing+=(libseccomp-dev)
[ -f /usr/include/xxhash.h ] || missing+=(libxxhash-dev)
[ -f /usr/include/acl/libacl.h ] || missing+=(libacl1-dev)
build_missing=${#missing[@]}
if [ "$need" = test ]; then
  command -v tmux >/dev/null || missing+=(tmux)
  # A GBK terminal for the guided tests: luit between tmux and the program,
  # and the zh_CN locale's sources for localedef.
  command -v luit >/dev/null || missing+=(x11-utils)
  [ -f /usr/share/i18n/locales/zh_CN ] || missing+=(locales)
  # The C library's own messages in Chinese, for a failure's reason.
  [ -f /usr/share/locale/zh_CN/LC_MESSAGES/libc.mo ] || missing+=(libc-l10n)
  command -v valgrind >/dev/null || missing+=(valgrind)
  command -v man >/dev/null || missing+=(man-db)
  command -v strace >/dev/null || missing+=(strace)
  command -v unzip >/dev/null || missing+=(unzip)
  command -v python3 >/dev/null || missing+=(python3)
  command -v setfacl >/dev/null || missing+=(acl)
  # A file system with whole-second stamps: an ext4 with small inodes.
  command -v mkfs.ext4 >/dev/null || missing+=(e2fsprogs)
  command -v systemd-analyze >/dev/null || missing+=(systemd)
  # The classroom terminal's consoles, for its units' checks and the
  # screenshot of the login screen drawn by cage and foot on a headless
  # screen (with grim): some 13 MB to fetch, 30 MB installed. Their Chinese
  # comes from WenQuanYi Zen Hei, the smaller of Debian's two CJK fonts.
  command -v kmscon >/dev/null || missing+=(kmscon)
  command -v cage >/dev/null || missing+=(cage)
  command -v foot >/dev/null || missing+=(foot)
  command -v Xwayland >/dev/null || missing+=(xwayland)
  command -v grim >/dev/null || missing+=(grim)
  [ -f /usr/share/fonts/truetype/wqy/wqy-zenhei.ttc ] || missing+=(fonts-wqy-zenhei)
  command -v soffice >/dev/null || missing+=(libreoffice-calc-nogui)
  # Workbooks made as offices make them, for the import's tests.
  command -v ssconvert >/dev/null || missing+=(gnumeric)
  /usr/bin/python3 -c 'import openpyxl' 2>/dev/null || missing+=(python3-openpyxl)
  /usr/bin/python3 -c 'import xlsxwriter' 2>/dev/null || missing+=(python3-xlsxwriter)
  command -v npm >/dev/null || missing+=(npm)
  command -v clang++ >/dev/null || missing+=(clang)
  ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 ||
    missing+=(libclang-rt-dev)
  [ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
fi

[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages: ${missing[*]}" >&2
  echo "install them as root: apt-get install ${missing[*]}" >&2
  [ "$build_missing" -eq 0 ] && exit 0
  exit 1
fi
echo "installing: ${missing[*]}"
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
