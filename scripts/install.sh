#!/usr/bin/env bash
# Lays out an installation: install.sh BUILD_DIR ROOT
#   bin/      the programs      conf/  INI files, traps/, Resources/, MBF/
#   var/log/  logs              db/    databases and SMIDB/      etc/  machine registry store
# Safe to run again: existing databases, logs and user edits of conf/ are kept.
set -euo pipefail
TOP=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "$1" && pwd)
mkdir -p "$2"
ROOT=$(cd "$2" && pwd)
cmake --install "$BUILD" --prefix "$ROOT" >/dev/null
mkdir -p "$ROOT"/{bin,bin/MIBs,conf/traps,conf/Resources,conf/MBF,var/log,db/SMIDB,etc}
# Default configuration files: copied once, never over a file the user has.
if [ -d "$TOP/install/conf" ]; then
  (cd "$TOP/install/conf" && find . -type f) | while read -r f; do
    [ -e "$ROOT/conf/$f" ] || { mkdir -p "$(dirname "$ROOT/conf/$f")"; cp "$TOP/install/conf/$f" "$ROOT/conf/$f"; }
  done
fi
# The access point utility reads its INI, message and option files from its own folder, and
# follows no link there: they are copied from conf/ (a link an earlier install made is replaced).
for f in Skylane.ini transmitrate_opt.txt; do
  [ -e "$ROOT/conf/$f" ] || continue
  if [ -L "$ROOT/bin/$f" ] || [ ! -e "$ROOT/bin/$f" ]; then
    rm -f "$ROOT/bin/$f"
    cp "$ROOT/conf/$f" "$ROOT/bin/$f"
  fi
done
# Machine registry values the programs read.
if [ -x "$TOP/install/registry.sh" ]; then
  "$TOP/install/registry.sh" "$ROOT"
fi
# Node icons and tool-bar images, rendered from the icon theme (pictures the user put there stay).
if [ -x "$ROOT/bin/orvpictures" ]; then
  "$ROOT/bin/orvpictures" "$TOP/install/pictures.txt" /usr/share/icons/Adwaita "$ROOT/bin/Icons" ||
    echo "install: some pictures could not be rendered; the programs show letter pictures for them"
fi
# The MIB database with its tables and base modules (an existing one is kept).
"$ROOT/bin/mibdbinit" "$ROOT/db/smidb.mdb"
# Owners and permissions: secrets, logs and databases for the operators' group alone, and the trap
# port's capability for bin/orvanto51 (install/permissions.sh says what it does).
"$TOP/install/permissions.sh" "$ROOT"
