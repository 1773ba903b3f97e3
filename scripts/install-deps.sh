#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; does nothing when all are present.
set -euo pipefail

PACKAGES=(
    build-essential cmake ninja-build pkg-config make git
    libgtest-dev libgmock-dev libbenchmark-dev clang-format
    tzdata
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libsqlite3-dev sqlite3
    unixodbc unixodbc-dev odbcinst libsqliteodbc odbc-postgresql postgresql
    libcurl4-openssl-dev
    xvfb xauth xdotool poppler-utils
    # Idle time on X11: the screen-saver extension.
    libx11-dev libxss-dev
    cups-daemon cups-client desktop-file-utils
    xdg-utils
    fonts-liberation2 locales
    # Import tests: files written by the trackers themselves, outputs checked by a parser.
    timewarrior hamster-time-tracker dbus python3-icalendar
)

# Only for `make fuzz` (install-deps.sh --fuzz): the fuzzer build needs clang and its runtime.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
if [ "${1:-}" = "--fuzz" ]; then
    PACKAGES+=("${FUZZ_PACKAGES[@]}")
fi

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

# The ODBC driver packages register their drivers with unixODBC when they are installed; an
# /etc/odbcinst.ini replaced since then has lost them, so register again whatever is missing.
register_odbc_drivers() {
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    if ! odbcinst -q -d -n "SQLite3" >/dev/null 2>&1; then
        $sudo odbcinst -i -d -f /usr/share/sqliteodbc/unixodbc.ini >/dev/null
    fi
    if ! odbcinst -q -d -n "PostgreSQL Unicode" >/dev/null 2>&1; then
        $sudo odbcinst -i -d -f /usr/share/psqlodbc/odbcinst.ini.template >/dev/null
    fi
}

if [ ${#missing[@]} -eq 0 ]; then
    register_odbc_drivers
    exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
register_odbc_drivers
