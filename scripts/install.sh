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
mkdir -p "$ROOT"/{bin,bin/MIBs,conf/traps,conf/Resources,conf/MBF,var/log,var/spool/trapmail,db/SMIDB,etc}
# Trap mail kept between runs: a spool like the system's mail spool, sticky and writable by the
# users of the suite; each user's programs make and keep their own folder in it (UID, 0700). Once
# the installation has a group of the suite's users, the spool may be theirs alone (that group,
# mode 1770).
chmod 1777 "$ROOT/var/spool/trapmail"
# Default configuration files: copied once, never over a file the user has.
if [ -d "$TOP/install/conf" ]; then
  (cd "$TOP/install/conf" && find . -type f) | while read -r f; do
    [ -e "$ROOT/conf/$f" ] || { mkdir -p "$(dirname "$ROOT/conf/$f")"; cp "$TOP/install/conf/$f" "$ROOT/conf/$f"; }
  done
fi
# The access point utility reads its INI, message and option files from its own folder; they live
# in conf/ and bin/ points at them.
for f in Skylane.ini transmitrate_opt.txt; do
  [ -e "$ROOT/bin/$f" ] || [ ! -e "$ROOT/conf/$f" ] || ln -s "../conf/$f" "$ROOT/bin/$f"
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
# Discovery and repolling send ICMP echoes from a raw socket, which needs CAP_NET_RAW, and the trap
# receiver holds UDP port 162, which needs CAP_NET_BIND_SERVICE; a copied binary loses its
# capabilities, so they are given at every install.
if [ -x "$ROOT/bin/orvanto51" ]; then
  caps=cap_net_raw,cap_net_bind_service+ep
  if [ "$(id -u)" -eq 0 ] && command -v setcap >/dev/null 2>&1 && setcap "$caps" "$ROOT/bin/orvanto51" 2>/dev/null; then
    :
  else
    echo "install: for raw ICMP echoes and the trap port run as root: setcap $caps $ROOT/bin/orvanto51"
  fi
fi
