#!/usr/bin/env bash
# Installs every Debian 12 package that building, testing and running Site Works needs.
# Idempotent: when everything is already installed it exits at once without touching apt.
# Set SW_DEPS_FORCE=1 to run apt-get even when everything looks installed.
set -euo pipefail

packages=(
    # build and tooling
    cmake make g++ pkg-config clang-format clang-tidy
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev
    # make fuzz: clang with its libFuzzer and sanitizer runtimes
    clang libclang-rt-14-dev
    # engine libraries
    libbullet-dev libglfw3-dev libimgui-dev libopenal-dev nlohmann-json3-dev libsqlite3-dev
    libstb-dev libepoxy-dev libglm-dev libcli11-dev
    # OpenGL / EGL, software rendering, headless X for the window smoke test
    libegl-dev libgl-dev libgl1-mesa-dri libegl-mesa0 xvfb xauth mesa-utils
    # runtime data and store inspection
    fonts-dejavu-core sqlite3
    # the locale data number formatting is tested against (see test_locale below)
    locales
)

# A locale whose decimal separator is ',': the number formatting tests set it to show that
# texts stay "1,234.5" whatever the player's locale. Debian ships only C and POSIX compiled.
test_locale=de_DE.UTF-8

has_test_locale() {
    locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'
}

fail() {
    echo "install-deps: error: $*" >&2
    exit 1
}

as_root=()
need_root() {
    if [[ $(id -u) -eq 0 ]]; then
        as_root=()
    elif command -v sudo >/dev/null 2>&1; then
        as_root=(sudo)
    else
        fail "not running as root and sudo is not installed; run as root: bash $0"
    fi
}

generate_test_locale() {
    has_test_locale && return 0
    need_root
    echo "install-deps: generating the $test_locale locale"
    "${as_root[@]}" localedef -i de_DE -c -f UTF-8 "$test_locale" || fail "localedef $test_locale failed"
    has_test_locale || fail "$test_locale is still missing after localedef"
}

missing=()
for pkg in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [[ "$status" == *"ok installed"* ]] || missing+=("$pkg")
done

if [[ ${#missing[@]} -eq 0 && "${SW_DEPS_FORCE:-0}" != 1 ]]; then
    generate_test_locale
    echo "install-deps: all packages present"
    exit 0
fi

command -v apt-get >/dev/null 2>&1 || fail "apt-get not found: this script targets Debian 12"
need_root

echo "install-deps: installing ${#missing[@]} missing package(s): ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Wait for a concurrent apt/dpkg run instead of failing on its lock.
apt_opts=(-o DPkg::Lock::Timeout=300)

"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "${apt_opts[@]}" update \
    || fail "apt-get update failed (network or apt sources?)"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get "${apt_opts[@]}" install -y --no-install-recommends "${packages[@]}" \
    || fail "apt-get install failed for: ${packages[*]}"

still_missing=()
for pkg in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [[ "$status" == *"ok installed"* ]] || still_missing+=("$pkg")
done
[[ ${#still_missing[@]} -eq 0 ]] || fail "still not installed after apt-get: ${still_missing[*]}"
generate_test_locale

echo "install-deps: all packages installed"
