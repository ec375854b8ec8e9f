# Shared by scripts/test and scripts/run: package installation and the build.
# shellcheck shell=bash

TAVO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TAVO_JOBS="$(nproc 2>/dev/null || echo 4)"

tavo_install_packages() {
    local missing=()
    local pkg
    while read -r pkg; do
        [ -n "$pkg" ] || continue
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done < "$TAVO_ROOT/scripts/packages.txt"
    [ "${#missing[@]}" -eq 0 ] && return 0

    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

# tavo_build DIR BUILD_TYPE SANITIZE [extra cmake args...]
tavo_build() {
    local dir="$1" type="$2" sanitize="$3"
    shift 3
    cmake -S "$TAVO_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" \
        -DTAVO_SANITIZE="$sanitize" "$@" >/dev/null || return 1
    cmake --build "$dir" -j "$TAVO_JOBS"
}
