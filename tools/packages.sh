# Sourced by the set-up scripts and by the test that checks them: the Debian
# packages each command installs. Every system file that the build or the
# tests read outside the build tree comes from one of these (or from what a
# new machine already has); tests/setup/packages-test.py holds them to it.

# Building the plug-in and the render tool.
render_packages="g++ cmake make libx11-dev"

# Building everything and running the tests: the libraries the other targets
# link, an X server for the editor's window (xvfb, xauth), the tools the
# tests compare against (sox, lame, mpg123, ffmpeg, ImageMagick's convert),
# python3 for the check of this list, cairo with the DejaVu Condensed faces
# (fonts-dejavu-extra), which redraw the editor's artwork, and the LV2
# headers, schemas and tools that build and check the LV2 plug-in (lv2-dev,
# liblilv-dev, lilv-utils' lv2apply, sordi's sord_validate).
test_packages="$render_packages libgtest-dev libgmock-dev libbenchmark-dev libasound2-dev libxtst-dev python3
  xvfb xauth pkg-config libcairo2-dev fonts-dejavu-extra sox lame mpg123 ffmpeg imagemagick
  lv2-dev liblilv-dev lilv-utils sordi"

# Redrawing the artwork alone.
artwork_packages="pkg-config libcairo2-dev fonts-dejavu-extra"

# What CI needs besides $test_packages: clang's libFuzzer and sanitizers for
# jingle's fuzzers; mingw-w64 and Wine (wine32 from the i386 architecture,
# which CI adds first) for the Windows builds; Ardour; jalv on a JACK server
# (jackd2) for the LV2 plug-in and its UI; Xvfb, xdotool and x11-utils'
# xwininfo for the editor, the UI and the property page on a virtual display.
ci_packages="clang libclang-rt-14-dev g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine wine64 wine32:i386 ardour
  jalv jackd2 xvfb xauth xdotool x11-utils"

# The 64-bit ARM cross build and qemu-user, which runs its programs (the
# arm64 libraries need `dpkg --add-architecture arm64` first).
arm64_packages="g++-aarch64-linux-gnu qemu-user libgtest-dev:arm64 libgmock-dev:arm64 libx11-dev:arm64 libxtst-dev:arm64
  liblilv-dev:arm64"
