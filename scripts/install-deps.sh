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
)

fail() {
    echo "install-deps: error: $*" >&2
    exit 1
}

missing=()
for pkg in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [[ "$status" == *"ok installed"* ]] || missing+=("$pkg")
done

if [[ ${#missing[@]} -eq 0 && "${SW_DEPS_FORCE:-0}" != 1 ]]; then
    echo "install-deps: all packages present"
    exit 0
fi

command -v apt-get >/dev/null 2>&1 || fail "apt-get not found: this script targets Debian 12"

if [[ $(id -u) -eq 0 ]]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    fail "not running as root and sudo is not installed; run as root: bash $0"
fi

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

echo "install-deps: all packages installed"
