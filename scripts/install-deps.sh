#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
# With --web, those the web page and its browser test need instead; with --fuzz, also what the
# fuzz build needs (clang and its libFuzzer runtime).
set -euo pipefail
packages=(cmake ninja-build g++ make googletest libgtest-dev libgmock-dev libbenchmark-dev
          clang-format tmux git man-db groff-base mandoc dpkg-dev file python3
          console-setup-linux console-data libpng-dev libdeflate-dev libsdl2-dev xvfb xdotool imagemagick
          pkg-config libvterm-dev  # the terminal tests read the screen back through libvterm
          chromium python3-pil fonts-unifont)  # the web page test: screenshot, pixels, cell font
[ "${1:-}" = "--fuzz" ] && packages+=(clang libclang-rt-14-dev)
# The web page and its browser test: the WebAssembly toolchain, the console font, a browser,
# node and npm.
if [ "${1:-}" = "--web" ]; then
  packages=(emscripten console-setup-linux console-data chromium python3 cmake ninja-build make)
  # A node that ships its own npm (as some images have) conflicts with Debian's npm.
  command -v npm >/dev/null || packages+=(nodejs npm)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo_cmd apt-get update -qq
$sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
