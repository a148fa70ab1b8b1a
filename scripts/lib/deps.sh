# Shared by the scripts: the Debian packages they need, installed when
# missing (as root).

# Installs the packages given that are not installed yet.
install_missing() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
    echo "missing packages: ${missing[*]} (install them, or run as root)" >&2
    return 1
  fi
  echo "installing: ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# What the build and the tests need.
ensure_build_deps() {
  install_missing g++ cmake ninja-build ccache lld libgtest-dev libgmock-dev libbenchmark-dev libpng-dev zlib1g-dev \
    libcodec2-dev liblua5.4-dev libenet-dev libsdl2-dev xvfb xauth
}

# What scripts/bench needs beyond the build: the references some benchmarks
# run beside (OSMesa for the rasteriser's).
ensure_bench_deps() {
  install_missing libosmesa6-dev
}

# What scripts/fuzz needs beyond the build: clang with its libFuzzer and
# sanitizer run-times.
ensure_fuzz_deps() {
  install_missing clang libclang-rt-dev
}
