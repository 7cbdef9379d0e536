# Shared by scripts/run and scripts/test: install what is missing, configure and build.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# What building and running the app needs; what its tests, benchmarks and fuzz targets need besides.
run_packages=(build-essential cmake pkg-config libsdl2-dev libcairo2-dev libpango1.0-dev libexpat1-dev
              libsqlite3-dev libmpg123-dev)
test_packages=(libharfbuzz-dev libgtest-dev libgmock-dev libbenchmark-dev python3 clang libclang-rt-dev)

# Installs those of the named packages that are missing (as root), or says how to.
ensure_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    # The installer's own progress is shown: a first install takes minutes.
    echo "Installing: ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update >&2
    apt-get install -y "${missing[@]}" >&2
  else
    echo "Missing packages. Run: sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
}

# The sanitizers' settings of every run of the sanitizer build. Full stacks at each allocation let the leak
# suppressions match the font libraries' own one-time allocations by name.
export_sanitizer_options() {
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:fast_unwind_on_malloc=0"
  export LSAN_OPTIONS="suppressions=$top/tests/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
}

build() {
  local dir=$1; shift
  cmake -S "$top" -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
}
