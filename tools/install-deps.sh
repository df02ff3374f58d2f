#!/usr/bin/env bash
# Installs the Debian packages that building and running the program need; with --tests also
# those of the tests: clang with the sanitizers' runtimes, the test and benchmark libraries, and
# the servers the tests start (PostgreSQL, MariaDB, an FTP server, ODBC drivers), ccache, which
# the builds use when it is there, so the three builds of the tests and every later run reuse work,
# and the locale en_US.UTF-8, under which the tests compare a script's texts as a desktop would.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-mysql libqt6sql6-odbc
  qt6-image-formats-plugins qt6-qpa-plugins libgl-dev libqt6svg6 qt6-translations-l10n
  liblua5.3-dev zlib1g-dev libcurl4-openssl-dev libxlsxwriter-dev libjpeg62-turbo-dev libpng-dev libtiff-dev unixodbc-dev
  libsqlite3-dev libpq-dev libmariadb-dev
)
if [ "${1:-}" = "--tests" ]; then
  packages+=(
    ccache clang libclang-rt-dev libgtest-dev libgmock-dev libbenchmark-dev poppler-utils
    postgresql mariadb-server python3-pyftpdlib unixodbc odbcinst libsqliteodbc odbc-postgresql odbc-mariadb locales
  )
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# Makes the tests' locale once the packages are there.
make_test_locale() {
  if [ "${1:-}" != "--tests" ] || locale -a 2>/dev/null | grep -qix 'en_US.utf8'; then
    return 0
  fi
  echo "Making the locale en_US.UTF-8"
  $SUDO sed -i 's/^# *\(en_US.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -qx 'en_US.UTF-8 UTF-8' /etc/locale.gen || echo 'en_US.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  make_test_locale "${1:-}"
  exit 0
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# The database servers are for the tests, which start servers of their own: installing them must
# not start (and leave running) the system's services. Without a policy of its own the system
# gets one that refuses every start for the time of the install.
policy=/usr/sbin/policy-rc.d
if [ ! -e "$policy" ]; then
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$policy" >/dev/null
  $SUDO chmod +x "$policy"
  trap '$SUDO rm -f "$policy"' EXIT
fi
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
make_test_locale "${1:-}"
