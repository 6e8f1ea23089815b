#!/bin/sh
# Installs SheetJS (xlsx) and ExcelJS from npm into FOLDER, once for the
# tests that make workbooks with them, or writes into FOLDER/unavailable
# why they are not there: npm missing, or its registry out of reach (found
# out within seconds), or the install failing. Those tests then skip with
# that reason, without trying again each. Usage: office_makers.sh FOLDER
set -u
folder=$1
mkdir -p "$folder" && cd "$folder" || exit 1
rm -f unavailable
unavailable() {
  printf '%s\n' "$1" > unavailable
  echo "$1"
  exit 0
}
installed() { [ -f node_modules/xlsx/package.json ] && [ -f node_modules/exceljs/package.json ]; }
if installed; then echo "SheetJS and ExcelJS are installed"; exit 0; fi
command -v npm >/dev/null && command -v node >/dev/null ||
  unavailable "npm and node are not installed (Debian: npm)"
timeout 30 npm ping --fetch-retries=0 --fetch-timeout=10000 >ping.log 2>&1 ||
  unavailable "npm's registry cannot be reached: $(tail -c 300 ping.log)"
timeout 600 npm install --no-audit --no-fund --no-save --fetch-retries=1 --prefix . xlsx exceljs \
  >install.log 2>&1 && installed ||
  unavailable "npm could not install SheetJS (xlsx) and ExcelJS: $(tail -c 600 install.log)"
echo "SheetJS and ExcelJS installed"
