#!/usr/bin/env bash
# The game as a user gets it: installed into a scratch root and packaged
# with CPack, then started from elsewhere with a fresh home.
#   package_test.sh BUILD_DIR CASE
# CASE: install (the installed files and a whole game), validate (the menu
# entry, the AppStream metadata and the manual page), package (the .debs'
# files and dependencies, lintian on the game's, no path of the build in its
# binary), assets (a binary without its assets, or with a picture or a sound
# it needs missing or broken, says why and stops), server (the installed
# leaderboard server, its unit and manual page, serving).
set -euo pipefail

build="$1"
case_name="$2"
app_id="$(sed -n 's/^VARNEL_APP_ID:STRING=//p' "$build/CMakeCache.txt")"
source_dir="$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")"
languages=()
while read -r lang; do
  case "$lang" in '' | '#'*) ;; *) languages+=("$lang") ;; esac
done <"$source_dir/po/LINGUAS"
tmp="$(mktemp -d -t varnel-package.XXXXXX)"
trap 'rm -rf "$tmp"' EXIT
root="$tmp/root"
home="$tmp/home"
mkdir -p "$home" "$tmp/elsewhere"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

install_root() {
  DESTDIR="$root" cmake --install "$build" --prefix /usr "$@" >"$tmp/install.log" || {
    cat "$tmp/install.log" >&2
    fail "cmake --install failed"
  }
}

# The files every install must have, relative to the prefix.
expected=(
  "games/varnel"
  "share/applications/$app_id.desktop"
  "share/metainfo/$app_id.metainfo.xml"
  "share/icons/hicolor/scalable/apps/$app_id.svg"
  "share/man/man6/varnel.6.gz"
  "share/varnel/assets/pieces/square.xml"
  "share/varnel/assets/pieces/hex.xml"
  "share/varnel/assets/boards/hex.xml"
  "share/varnel/assets/app/varnel.svg"
  "share/varnel/assets/sounds/BackgroundMusic.ogg"
  "share/doc/varnel/copyright"
  "share/doc/varnel/changelog.gz"
  "share/doc/varnel/CHANGELOG.md.gz"
  "share/doc/varnel/README.md"
  "share/doc/varnel/automation.md.gz"
)
for size in 16 24 32 48 64 128 256 512; do expected+=("share/icons/hicolor/${size}x${size}/apps/$app_id.png"); done
# Each language's catalogue and manual page.
for lang in "${languages[@]}"; do
  expected+=("share/locale/$lang/LC_MESSAGES/varnel.mo" "share/man/$lang/man6/varnel.6.gz")
done

# The installed game with nothing of the build around it: a clean
# environment, a fresh home, started from another folder.
run_game() {
  (cd "$tmp/elsewhere" && env -i PATH=/usr/bin:/bin HOME="$home" ASAN_OPTIONS=detect_leaks=0 \
    "$root/usr/games/varnel" --headless --seed 11 "$@")
}

case "$case_name" in
  install)
    install_root
    for f in "${expected[@]}"; do [ -f "$root/usr/$f" ] || fail "not installed: /usr/$f"; done
    [ -x "$root/usr/games/varnel" ] || fail "the game is not executable"
    err="$tmp/first.err"
    # A whole game: every slot tried on every cell, sweep after sweep,
    # until the tray fits nowhere and the game over screen is up.
    {
      for sweep in 1 2 3 4 5 6; do
        for r in 0 1 2 3 4 5 6 7; do
          for c in 0 1 2 3 4 5 6 7; do
            for s in 0 1 2; do echo "place $s $r $c"; done
          done
        done
        echo "wait 1"
        echo "dump"
      done
      echo "wait 3"
      echo "dump"
    } | run_game --play classic --script - >"$tmp/game.out" 2>"$err" || fail "the game failed: $(tail -5 "$err")"
    last="$(grep '^{' "$tmp/game.out" | tail -1)"
    grep -q '"over":true' <<<"$last" || fail "no game over after the sweeps: ${last:0:300}"
    grep -q "assets: $root/usr/share/varnel/assets" "$err" || fail "assets not from the install: $(head -3 "$err")"
    grep -q '\[error\]' "$err" && fail "errors in the log: $(grep '\[error\]' "$err" | head -3)"
    [ -f "$home/.local/share/varnel/prefs.sqlite" ] || fail "no preferences under the fresh home"

    # A game left after a few moves comes back as it was.
    printf 'place 0 0 0\nplace 1 4 4\nwait 1\ndump\nquit\n' | run_game --play boom --script - >"$tmp/left.out" 2>>"$err"
    printf 'dump\n' | run_game --play boom --script - >"$tmp/back.out" 2>>"$err"
    grid() { grep -o '"grid":\[[^]]*\]' "$1" | tail -1; }
    [ -n "$(grid "$tmp/left.out")" ] || fail "no grid in the dump"
    [ "$(grid "$tmp/left.out")" = "$(grid "$tmp/back.out")" ] || fail "the left game did not come back: $(grid "$tmp/left.out") vs $(grid "$tmp/back.out")"
    # A quiet log, leaving and resuming included: starts, saves, warnings; no
    # per-cell lines or document dumps.
    lines="$(wc -l <"$err")"
    grep -q 'Saved ' "$err" || fail "no save in the log"
    grep -q '<resources' "$err" && fail "the saved game's text is in the default log"
    grep -q 'Destroy Block' "$err" && fail "per-cell lines in the default log"
    # --verbose brings the step-by-step lines and the saved game's text back.
    printf 'place 0 3 3\nwait 1\nfocus lost\n' | run_game --play classic --verbose --script - >/dev/null 2>"$tmp/verbose.err"
    grep -q '\[debug\]' "$tmp/verbose.err" || fail "--verbose adds no debug lines"
    grep -q '<resources' "$tmp/verbose.err" || fail "--verbose does not show the saved game"
    # --help sends the player to what is installed: the manual page.
    help="$(run_game --help)"
    grep -q 'varnel(6)' <<<"$help" || fail "--help does not name the manual page: $help"
    grep -q 'docs/automation.md' <<<"$help" && fail "--help names a file of the source tree"
    # The installed game speaks the locale's language with its installed catalogues.
    played="$(printf 'dump\n' | (cd "$tmp/elsewhere" && env -i PATH=/usr/bin:/bin HOME="$home" LANG=de_DE.UTF-8 \
      ASAN_OPTIONS=detect_leaks=0 "$root/usr/games/varnel" --headless --script -) 2>>"$err")"
    grep -q '"play_label":"\(Spielen\|Weiter\)"' <<<"$played" || fail "LANG=de_DE.UTF-8 is not German: ${played:0:300}"
    echo "installed game played to its end ($lines log lines), a left game resumed, in German too"
    ;;
  validate)
    install_root
    desktop-file-validate "$root/usr/share/applications/$app_id.desktop" || fail "desktop-file-validate"
    appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli validate"
    grep -q "<screenshot" "$root/usr/share/metainfo/$app_id.metainfo.xml" || fail "no screenshots listed"
    # Every language's comment, summary and manual page.
    for lang in "${languages[@]}"; do
      grep -q "^Comment\[$lang\]=" "$root/usr/share/applications/$app_id.desktop" || fail "the menu entry has no Comment[$lang]"
      grep -q "<summary xml:lang=\"$lang\">" "$root/usr/share/metainfo/$app_id.metainfo.xml" ||
        fail "the metadata has no $lang summary"
      zcat "$root/usr/share/man/$lang/man6/varnel.6.gz" | grep -q '^\.TH VARNEL 6 .*Varnel [0-9]' ||
        fail "the $lang manual page has no filled title line"
    done
    grep -q '^Comment\[de\]=Steine aufs Feld ziehen' "$root/usr/share/applications/$app_id.desktop" ||
      fail "the German comment is not the catalogue's"
    zcat "$root/usr/share/man/de/man6/varnel.6.gz" | grep -q '^\.SH BESCHREIBUNG' || fail "the German manual page is not German"
    grep -q "^Icon=$app_id$" "$root/usr/share/applications/$app_id.desktop" || fail "the menu entry names another icon"
    metainfo="$root/usr/share/metainfo/$app_id.metainfo.xml"
    grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the metadata names no MIT licence"
    for control in pointing keyboard gamepad; do
      grep -q "<control>$control</control>" "$metainfo" || fail "the metadata lacks the $control control"
    done
    # The manual page: the keyboard and controller keys, the cache and its
    # environment, where to read more; and it formats without a warning.
    page="$(zcat "$root/usr/share/man/man6/varnel.6.gz")"
    for section in KEYS ENVIRONMENT FILES 'SEE ALSO'; do
      grep -q "^\.S[HS] \"\?$section" <<<"$page" || fail "the manual page has no $section section"
    done
    for word in 'game controller' 'left stick' XDG_CACHE_HOME XDG_STATE_HOME VARNEL_ASSETS sprites varnel.lock \
      automation.md; do
      grep -q "$word" <<<"$page" || fail "the manual page does not mention $word"
    done
    warnings="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$root/usr/share/man/man6/varnel.6.gz" 2>&1 >/dev/null)"
    [ -z "$warnings" ] || fail "the manual page has formatting warnings: $warnings"
    ;;
  package)
    (cd "$build" && cpack -G DEB -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1) || {
      cat "$tmp/cpack.log" >&2
      fail "cpack failed"
    }
    deb="$(ls "$tmp"/pkg/varnel_*.deb)"
    dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||' >"$tmp/files"
    for f in "${expected[@]}"; do grep -qx "usr/$f" "$tmp/files" || fail "not in the package: /usr/$f"; done
    # Nothing outside /usr, nothing of the build tree.
    grep -v '^usr/' "$tmp/files" | grep -v '^$' && fail "files outside /usr"
    grep -E 'CMake|\.o$|/build/' "$tmp/files" && fail "build files in the package"
    depends="$(dpkg-deb -f "$deb" Depends)"
    # SDL_image's SVG rasterizer is linked in; SDL_ttf and SDL_mixer are loaded at run time.
    for lib in libsdl2-2.0-0 libpng16-16 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 libsqlite3-0 libpugixml1v5 fonts-dejavu-core; do
      grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
    done
    [ "$(dpkg-deb -f "$deb" Section)" = "games" ] || fail "not in the games section"
    # Debian's checks, pedantic ones included: no error and no warning.
    if command -v lintian >/dev/null; then
      lintian --allow-root --pedantic --fail-on error,warning "$deb" >"$tmp/lintian.log" 2>&1 ||
        fail "lintian: $(cat "$tmp/lintian.log")"
      [ -s "$tmp/lintian.log" ] && sed 's/^/lintian: /' "$tmp/lintian.log"
    else
      fail "lintian is missing (scripts/test.sh installs it)"
    fi
    # No path of the machine that built it: not the source tree, not the
    # build tree (the sanitizers' own tables name the sources whole: a
    # sanitized build is never shipped).
    dpkg-deb -x "$deb" "$tmp/unpacked"
    paths=("$source_dir" "$(cd "$build" && pwd)")
    if grep -q '^VARNEL_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then paths=(); fi
    for where in "${paths[@]}"; do
      if grep -qaF "$where" "$tmp/unpacked/usr/games/varnel"; then
        fail "the packaged binary holds the path $where"
      fi
    done
    # The server is a package of its own, without the game's libraries.
    if grep -q '^VARNEL_SERVER:BOOL=ON' "$build/CMakeCache.txt"; then
      server_deb="$(ls "$tmp"/pkg/varnel-server_*.deb)"
      dpkg-deb -c "$server_deb" | awk '{print $6}' | sed 's|^\./||' >"$tmp/server-files"
      for f in usr/bin/varnel-server usr/lib/systemd/system/varnel-server.service usr/share/man/man8/varnel-server.8.gz; do
        grep -qx "$f" "$tmp/server-files" || fail "not in the server package: /$f"
      done
      grep -q 'usr/games/varnel$' "$tmp/server-files" && fail "the game in the server package"
      server_depends="$(dpkg-deb -f "$server_deb" Depends)"
      for lib in libpqxx libsqlite3-0 libicu libssl3; do
        grep -q "$lib" <<<"$server_depends" || fail "the server's Depends lacks $lib: $server_depends"
      done
      grep -q sdl <<<"$server_depends" && fail "the server depends on SDL: $server_depends"
    fi
    ;;
  server)
    install_root --component server
    [ -e "$root/usr/games/varnel" ] && fail "the server's component installs the game"
    bin="$root/usr/bin/varnel-server"
    [ -x "$bin" ] || fail "not installed: /usr/bin/varnel-server"
    [ -f "$root/usr/share/man/man8/varnel-server.8.gz" ] || fail "not installed: the manual page"
    unit="$root/usr/lib/systemd/system/varnel-server.service"
    [ -f "$unit" ] || fail "not installed: the systemd unit"
    grep -q '^ExecStart=/usr/bin/varnel-server ' "$unit" || fail "the unit starts another binary: $(grep ExecStart "$unit")"
    ldd "$bin" | grep -qi sdl && fail "the server links SDL"
    "$bin" --version | grep -q "varnel-server" || fail "--version"
    # Serves from elsewhere with nothing of the build around it.
    (cd "$tmp/elsewhere" && exec env -i PATH=/usr/bin:/bin "$bin" --listen 127.0.0.1:0 --db "sqlite:$tmp/scores.sqlite" \
      >"$tmp/server.out" 2>"$tmp/server.log") &
    pid=$!
    for _ in $(seq 1 100); do grep -q "listening on" "$tmp/server.out" && break; sleep 0.1; done
    port="$(grep -o '[0-9]*$' "$tmp/server.out" || true)"
    [ -n "$port" ] || { kill "$pid"; fail "the installed server did not start: $(cat "$tmp/server.log")"; }
    exec 3<>"/dev/tcp/127.0.0.1/$port"
    printf 'GET /v1/health HTTP/1.0\r\n\r\n' >&3
    reply="$(cat <&3)"
    exec 3<&-
    kill "$pid"
    wait "$pid" || true
    grep -q '^HTTP/1.0 200' <<<"$reply" || fail "health: $reply"
    grep -q 'GET /v1/health 200' "$tmp/server.log" || fail "no log line: $(cat "$tmp/server.log")"
    ;;
  assets)
    install_root
    # The binary copied on its own: no assets beside it, none in the source tree for it.
    mkdir -p "$tmp/lonely"
    cp "$root/usr/games/varnel" "$tmp/lonely/varnel"
    set +e
    (cd "$tmp/elsewhere" && env -i PATH=/usr/bin:/bin HOME="$home" ASAN_OPTIONS=detect_leaks=0 \
      "$tmp/lonely/varnel" --headless --script /dev/null) >"$tmp/out" 2>"$tmp/err"
    code=$?
    set -e
    [ "$code" = 1 ] || fail "a binary without assets exited $code"
    grep -q "cannot start" "$tmp/err" || fail "no message: $(cat "$tmp/err")"
    grep -q "VARNEL_ASSETS" "$tmp/err" || fail "the message does not say how to point at the assets"
    grep -q "$(dirname "$build")" "$tmp/err" && fail "the installed binary looked in the build tree: $(cat "$tmp/err")"
    # A picture or a sound the game needs that is missing or broken stops it
    # too, naming the file.
    lone() {
      (cd "$tmp/elsewhere" && env -i PATH=/usr/bin:/bin HOME="$home" VARNEL_ASSETS="$1" ASAN_OPTIONS=detect_leaks=0 \
        "$tmp/lonely/varnel" --headless --script "${2:-/dev/null}" "${@:3}") >"$tmp/out" 2>"$tmp/err"
    }
    broken() {
      rm -rf "$tmp/broken"
      cp -r "$root/usr/share/varnel/assets" "$tmp/broken"
    }
    for damage in "rm:sounds/SFX_BlockPlace.wav" "garble:sounds/SFX_GameOver.wav" "rm:art/gems/GemBlue.svg" \
      "garble:art/board/cell_hex.svg"; do
      how="${damage%%:*}"
      file="${damage#*:}"
      broken
      if [ "$how" = rm ]; then rm "$tmp/broken/$file"; else echo "not this file" >"$tmp/broken/$file"; fi
      set +e
      lone "$tmp/broken"
      code=$?
      set -e
      [ "$code" = 1 ] || fail "a game with $file damaged ($how) exited $code"
      grep -q "cannot start" "$tmp/err" || fail "no message for $file: $(cat "$tmp/err")"
      grep -q "$file" "$tmp/err" || fail "the message does not name $file: $(cat "$tmp/err")"
    done
    # The pieces and the boards are compiled into the game: a broken piece
    # catalogue in the assets changes nothing.
    broken
    echo "<pieces><piece" >"$tmp/broken/pieces/square.xml"
    printf 'place 0 3 3\nwait 1\ndump\n' >"$tmp/script"
    lone "$tmp/broken" "$tmp/script" --play classic || fail "a broken square.xml stopped the game: $(cat "$tmp/err")"
    grep -q '"grid"' "$tmp/out" || fail "no game with a broken square.xml: $(head -c 300 "$tmp/out")"
    # VARNEL_ASSETS pointing at good assets makes the lone binary play.
    printf 'dump\n' | (cd "$tmp/elsewhere" && env -i PATH=/usr/bin:/bin HOME="$home" \
      VARNEL_ASSETS="$root/usr/share/varnel/assets" ASAN_OPTIONS=detect_leaks=0 "$tmp/lonely/varnel" --headless --script -) \
      >"$tmp/out" 2>"$tmp/err" || fail "VARNEL_ASSETS not used: $(cat "$tmp/err")"
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"
