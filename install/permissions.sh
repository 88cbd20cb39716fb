#!/usr/bin/env bash
# Gives an installation its owners and permissions: permissions.sh ROOT
#
# Run as root, it makes the group of the suite's operators when it is missing (ORV_OPERATORS,
# "orvanto" unless set; users join it with `usermod -aG orvanto USER`) and gives that group alone:
#   - the settings that hold secrets (etc/registry.reg with the default communities,
#     conf/Resources/commstring.ini), readable by the group (0640);
#   - the logs in var/log (the trap log included) and the databases in db/, which the programs
#     write (folders 2770, files 0660);
#   - the trap mail spool var/spool/trapmail, sticky and writable by the group (1770), where each
#     user's programs make and keep a folder of their own (UID, 0700);
# and gives bin/orvanto51 the one capability it needs, cap_net_bind_service, for the trap port (a
# copied binary loses it, so it is given at every install; the program binds the port at its start
# and gives the capability up before it loads anything else). Like the capture helpers of packet
# tools, the binary that carries the capability runs for root and the operators' group only
# (root:GROUP, 0750): another local user's start is refused by the system ("Permission denied")
# before anything of it runs, so it can neither take the trap port nor read the traps.
# Run by another user (an installation of one's own), the same files are that user's alone.
# Safe to run again; links are never followed.
set -euo pipefail
ROOT=$(cd "${1:?usage: permissions.sh ROOT}" && pwd)
GROUP=${ORV_OPERATORS:-orvanto}
SECRETS=(etc/registry.reg conf/Resources/commstring.ini)
LOGS=(traps.log message.log discover_message.log)
CAPS=cap_net_bind_service+ep

# A regular file of the installation (not a link).
is_file() { [ -f "$1" ] && [ ! -L "$1" ]; }

mkdir -p "$ROOT/var/log" "$ROOT/db" "$ROOT/var/spool/trapmail"
SPOOL="$ROOT/var/spool/trapmail"
# The logs exist from the start, so that they are made with the permissions below, not by the
# first program that writes one.
for log in "${LOGS[@]}"; do
  [ -e "$ROOT/var/log/$log" ] || [ -L "$ROOT/var/log/$log" ] || : >"$ROOT/var/log/$log"
done

if [ "$(id -u)" -ne 0 ]; then
  for f in "${SECRETS[@]}"; do is_file "$ROOT/$f" && chmod 0600 "$ROOT/$f"; done
  chmod 0700 "$ROOT/var/log" "$ROOT/db"
  [ -L "$SPOOL" ] || chmod 1700 "$SPOOL"
  for log in "${LOGS[@]}"; do is_file "$ROOT/var/log/$log" && chmod 0600 "$ROOT/var/log/$log"; done
  if [ -x "$ROOT/bin/orvanto51" ]; then
    echo "permissions: for the trap port run as root: setcap $CAPS $ROOT/bin/orvanto51"
  fi
  exit 0
fi

getent group "$GROUP" >/dev/null || groupadd --system "$GROUP"
for f in "${SECRETS[@]}"; do
  if is_file "$ROOT/$f"; then
    chgrp "$GROUP" "$ROOT/$f"
    chmod 0640 "$ROOT/$f"
  fi
done
# Folders the operators' programs write in: new files take the group (setgid), others see nothing.
for dir in "$ROOT/var/log" "$ROOT/db"; do
  find "$dir" -xdev \( -type d -o -type f \) -exec chgrp "$GROUP" {} +
  find "$dir" -xdev -type d -exec chmod 2770 {} +
  find "$dir" -xdev -type f -exec chmod ug+rw,o-rwx {} +
done
# The spool's folder only: the users' own folders in it stay theirs.
if [ ! -L "$SPOOL" ]; then
  chgrp "$GROUP" "$SPOOL"
  chmod 1770 "$SPOOL"
fi
# Owner, group and mode first: chown and chmod clear a capability, so it is given last.
PROGRAM="$ROOT/bin/orvanto51"
if is_file "$PROGRAM"; then
  chown root:"$GROUP" "$PROGRAM"
  chmod 0750 "$PROGRAM"
  if command -v setcap >/dev/null 2>&1 && setcap "$CAPS" "$PROGRAM"; then
    echo "permissions: $PROGRAM: owner root, group $GROUP, mode 0750, $CAPS (the operators' group alone may run it)"
  else
    echo "permissions: $PROGRAM: owner root, group $GROUP, mode 0750; the trap port needs: setcap $CAPS $PROGRAM"
  fi
fi
