# Shared by scripts/test and scripts/run: package installation and the build.
# shellcheck shell=bash

TAVO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# A caller may limit the parallel jobs (several builds sharing one machine).
TAVO_JOBS="${TAVO_JOBS:-$(nproc 2>/dev/null || echo 4)}"

tavo_install_packages() {
    local wanted=()
    local pkg
    while read -r pkg; do
        [ -n "$pkg" ] && wanted+=("$pkg")
    done < "$TAVO_ROOT/scripts/packages.txt"
    tavo_install_named_packages "${wanted[@]}"
}

# Installs those of the named packages that are missing.
tavo_install_named_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    [ "${#missing[@]}" -eq 0 ] && return 0

    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

# tavo_build DIR BUILD_TYPE SANITIZE TARGETS [extra cmake args...]
# TARGETS is a space-separated list of build targets, or empty for everything.
tavo_build() {
    local dir="$1" type="$2" sanitize="$3" targets="$4"
    shift 4
    cmake -S "$TAVO_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" \
        -DTAVO_SANITIZE="$sanitize" "$@" >/dev/null || return 1
    if [ -n "$targets" ]; then
        # shellcheck disable=SC2086
        cmake --build "$dir" -j "$TAVO_JOBS" --target $targets
    else
        cmake --build "$dir" -j "$TAVO_JOBS"
    fi
}

# The build target of the test programs labelled LABEL (tests/CMakeLists.txt makes it).
tavo_labelled_test_targets() {
    printf 'tavo_tests_%s' "$1"
}
