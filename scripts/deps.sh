#!/usr/bin/env bash
# Installs every Debian package the build, the programs and the tests need.
# Idempotent: prints nothing and touches nothing when all of them are present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev
  libsqlite3-dev sqlite3 libxcb1-dev
  libsnmp-dev snmpd snmp snmptrapd
  libssl-dev libfmt-dev libcurl4-openssl-dev
  fonts-dejavu-core fonts-liberation2 fonts-croscore adwaita-icon-theme xvfb xauth openbox x11-utils
  dbus-daemon libglib2.0-bin at-spi2-core
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang clang-format libclang-rt-14-dev lld
  smitools snmpsim python3 python3-aiosmtpd poppler-utils
  iproute2 util-linux procps psmisc libcap2-bin fping strace
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "deps: installing ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
