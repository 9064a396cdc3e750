#!/usr/bin/env bash
# The set-up scripts as a new user meets them, with apt and dpkg replaced by
# stand-ins that record what they are asked: another apt's lock is waited
# for, play.sh's set-up installs no test tool, test.sh's set-up does; and
# the README names every script and every test label.
set -euo pipefail
cd "$(dirname "$0")/../.."
tmp="$(mktemp -d -t varnel-setup-test.XXXXXX)"
trap 'rm -rf "$tmp"' EXIT
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

# Stand-ins: nothing is installed, and apt-get writes down its arguments.
mkdir -p "$tmp/bin"
cat >"$tmp/bin/dpkg-query" <<'STUB'
#!/bin/sh
exit 1
STUB
cat >"$tmp/bin/apt-get" <<STUB
#!/bin/sh
echo "\$*" >>"$tmp/apt.log"
STUB
cat >"$tmp/bin/sudo" <<'STUB'
#!/bin/sh
exec "$@"
STUB
chmod +x "$tmp/bin/"*

# need_packages waits for a lock another apt holds instead of failing on it.
PATH="$tmp/bin:$PATH" bash -c '. scripts/lib/packages.sh; need_packages cowsay' >/dev/null
grep -q 'install' "$tmp/apt.log" || fail "need_packages did not install"
if grep -v -- '-o DPkg::Lock::Timeout=' "$tmp/apt.log" | grep -q .; then
  fail "an apt-get call without a lock timeout: $(grep -v -- '-o DPkg::Lock::Timeout=' "$tmp/apt.log")"
fi

# What each set-up would install on a machine with nothing.
play="$(PATH="$tmp/bin:$PATH" VARNEL_PLAY_ONLY=1 bash scripts/setup.sh --list release)"
all="$(PATH="$tmp/bin:$PATH" bash scripts/setup.sh --list dev)"
for p in libsdl2-dev cmake zlib1g-dev fonts-dejavu-core; do
  grep -qx "$p" <<<"$play" || fail "play.sh's set-up does not install $p"
done
for p in googletest libgtest-dev xvfb xdotool imagemagick lintian openbox appstream; do
  grep -qx "$p" <<<"$play" && fail "play.sh's set-up installs the test tool $p"
  grep -qx "$p" <<<"$all" || fail "test.sh's set-up does not install $p"
done
grep -q 'VARNEL_PLAY_ONLY=1' scripts/play.sh || fail "play.sh does not ask for the play set-up only"

# The README names every script and every test label.
for script in scripts/*.sh scripts/*.py scripts/lib/*.sh; do
  grep -qF "$script" README.md || fail "the README does not name $script"
done
for label in rules unit integration window; do
  grep -qF "\`$label\`" README.md || fail "the README does not name the test label $label"
done
labels="$(find tests -name CMakeLists.txt -exec sed -n 's/.*LABELS "\{0,1\}\([a-z;]*\)"\{0,1\}.*/\1/p' {} + |
  tr ';' '\n' | sort -u)"
for label in $labels; do
  grep -qF "\`$label\`" README.md || fail "the README does not name the test label $label (tests/)"
done
[ "$failed" = 0 ] && echo "ok: the set-up scripts and the README"
exit "$failed"
