#!/usr/bin/env bash
# Writes the machine registry store of an installation: registry.sh ROOT
# The programs read these values (folder paths, program paths, the device modules); they never
# write the machine store themselves. Running it again rewrites the same values. The resource
# files made from the same values (discovery's company table and default communities) are written
# when missing.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "${1:?usage: registry.sh ROOT}" && pwd)
REG="$ROOT/bin/orvreg"
[ -x "$REG" ] || { echo "registry.sh: $REG is missing (install the programs first)" >&2; exit 1; }
export ORV_ROOT="$ROOT"
set_str() { "$REG" --machine set "$1" "$2" "$3"; }
set_int() { "$REG" --machine set-int "$1" "$2" "$3"; }

mkdir -p "$ROOT"/{db/Topology/MAP,db/Topology/PublicUserDefineObj,conf/Resources,conf/Help,conf/MBF,bin/Icons,bin/MIBs,etc}
# The network manager's database: an empty file gets its tables at the program's first start.
[ -e "$ROOT/db/NodeInfoDB.mdb" ] || (umask 077 && : > "$ROOT/db/NodeInfoDB.mdb")

# The network manager's folders; each value "Path" ends with a separator.
NM='\SOFTWARE\Corvane\Orvanto5.1'
set_str "$NM\\DatabasePath" Path "$ROOT/db/"
set_str "$NM\\MibFile"      Path "$ROOT/conf/MBF/"
set_str "$NM\\Bitmaps"      Path "$ROOT/bin/Icons/"
set_str "$NM\\TopologyPath" Path "$ROOT/db/Topology/"
set_str "$NM\\ResourcePath" Path "$ROOT/conf/Resources/"
set_str "$NM\\HelpPath"     Path "$ROOT/conf/Help/"

# Trap mail checks the SMTP server's certificate when it upgrades by STARTTLS; 0 accepts a relay
# with a self-signed certificate.
"$REG" --machine get "$NM" 'Verify Certificate' >/dev/null 2>&1 || set_int "$NM" 'Verify Certificate' 1
# The longest one trap mail send may take, in seconds (a server that answers slowly is given up).
"$REG" --machine get "$NM" 'Trap Mail Time Limit' >/dev/null 2>&1 || set_int "$NM" 'Trap Mail Time Limit' 60

# The maker's home page (the installer may have set another address: it is kept).
"$REG" --machine get "$NM" 'Home Page' >/dev/null 2>&1 || set_str "$NM" 'Home Page' 'https://www.corvane.example/'

# Tools of the MIB compiler family; the compiler keeps its stored sources in db/SMIDB.
set_str '\SOFTWARE\Corvane\Corvane Mib Compiler\ExePath' ExecutePath "$ROOT/bin/Kelvrin"
set_str '\SOFTWARE\Corvane\Corvane Mib Compiler\ExePath' ExecutePathNoName "$ROOT/db"
set_str '\SOFTWARE\Corvane\Corvane Mib Browser\ExePath' ExecutePath "$ROOT/bin/Maskell"
# The address text that shows the MIB tree's "OID Table" item (an administrator's own is kept).
OIDT='\SOFTWARE\Corvane\Corvane Mib Compiler\OID Table'
"$REG" --machine get "$OIDT" 'Access Code' >/dev/null 2>&1 || set_str "$OIDT" 'Access Code' '531.642.753.864'
# The MIB creator is not part of the suite: its key exists, its program does not.
set_str '\SOFTWARE\Corvane\Corvane Mib Creator\ExePath' ExecutePath "$ROOT/bin/MibCreator"
set_int '\SOFTWARE\Corvane\Fieldnet' 'First Time Running' 1
set_str '\SOFTWARE\Corvane\Corvane Mib Compiler\SNMP Defaults' 'Read Community' kestro
set_str '\SOFTWARE\Corvane\Corvane Mib Compiler\SNMP Defaults' 'Write Community' tamsone
set_str "$NM\\SNMP Defaults" 'Read Community' kestro
set_str "$NM\\SNMP Defaults" 'Write Community' tamsone
# Discovery's default communities, the same two, readable by the owner only.
COMM="$ROOT/conf/Resources/commstring.ini"
[ -e "$COMM" ] || (umask 077 && printf '%s\n%s' kestro tamsone > "$COMM.new" && mv "$COMM.new" "$COMM")

# App Paths: the web browser (its first folder + "\IEXPLORE.EXE" starts the configured browser) and
# the network manager, whose modules are looked for under "<Path>\Orvanto\5.1\Bin\MIBs\".
APP='\SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths'
set_str "$APP\\IEXPLORE.EXE" Path "$ROOT/bin;"
mkdir -p "$ROOT/etc/AppPaths/Orvanto"
ln -sfn ../../.. "$ROOT/etc/AppPaths/Orvanto/5.1"
set_str "$APP\\orvanto51.exe" Path "$ROOT/etc/AppPaths"

# Device modules.
while IFS='|' read -r oid prog info icon; do
  case "$oid" in ''|'#'*) continue ;; esac
  set_str '\SOFTWARE\Corvane\Modules\ExePath' "$oid" "$ROOT/bin/$prog"
  set_str '\SOFTWARE\Corvane\Modules\ModuleInfo' "$oid" "$info"
  set_str '\SOFTWARE\Corvane\Modules\IconPath' "$oid" "$ROOT/bin/Icons/$icon"
done < "$HERE/modules.txt"

# Discovery's company table: the maker of the modules above under its enterprise prefix (the first
# seven arcs of their sysObjectIDs), so that its devices go to its company domain.
COMPANIES="$ROOT/conf/Resources/CompanyIDTab.ini"
if [ ! -e "$COMPANIES" ]; then
  awk -F'|' '/^[[:space:]]*(#|$)/ { next }
    { split($1, arc, "."); prefix = arc[1]; for (i = 2; i <= 7; ++i) prefix = prefix "." arc[i]
      split($3, info, ";")
      if (!(prefix in seen)) { seen[prefix] = ++n; printf "%s\t%s\t%d\n", prefix, info[4], n } }' \
    "$HERE/modules.txt" > "$COMPANIES.new"
  mv "$COMPANIES.new" "$COMPANIES"
fi
