#!/usr/bin/env bash
# Checks the Debian package as a user gets it:
#   - its control fields: name, the version of its file name, the
#     architecture, dependencies found from the binaries (SDL2 among them);
#   - the files it installs, each with its mode;
#   - unpacked into a scratch root (dpkg -x): ombrix-capture started from
#     another folder plays the music from ../share/ombrix (the trace's spectrum
#     is not all zero), and the same executable copied away from the music
#     plays none, so the check can fail;
#   - ombrix from the scratch root, started from another folder under Xvfb,
#     shows the lit picture and prints nothing from the sound system;
#   - both executables print the package's version;
#   - the desktop entry passes desktop-file-validate, runs ombrix (each of its
#     commands with flags the packaged ombrix accepts) and warns of the flicker; the icons are PNG files of their folder's size; the man pages
#     and the copyright file are readable.
# Usage: check_deb.sh PACKAGE.deb
set -u
deb=$(realpath "$1")
music=brumlin121004-skavremix.ogg
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

for tool in dpkg-deb desktop-file-validate python3 xvfb-run xdotool import convert identify; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh --all)"; exit 1; }
done

# ombrix_<version>_<arch>.deb
file_name=$(basename "$deb")
version=$(echo "$file_name" | sed -n 's/^ombrix_\([^_]*\)_[^_]*\.deb$/\1/p')
[ -n "$version" ] || { echo "FAIL: $file_name is not named ombrix_VERSION_ARCH.deb"; exit 1; }
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = ombrix ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', the file name says $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
depends=$(field Depends)
for library in libsdl2-2.0-0 libc6 libstdc++6; do
  case ", $depends," in *", $library "*) ;; *) fail "Depends lacks $library: $depends" ;; esac
done
ok "control: ombrix $version, depends on $depends"

# The files and their modes, as installed.
listing=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $1, $6 }' | sort -k2)
expected="-rwxr-xr-x ./usr/bin/ombrix
-rwxr-xr-x ./usr/bin/ombrix-capture
-rw-r--r-- ./usr/share/applications/ombrix.desktop
-rw-r--r-- ./usr/share/doc/ombrix/copyright
-rw-r--r-- ./usr/share/icons/hicolor/128x128/apps/ombrix.png
-rw-r--r-- ./usr/share/icons/hicolor/16x16/apps/ombrix.png
-rw-r--r-- ./usr/share/icons/hicolor/256x256/apps/ombrix.png
-rw-r--r-- ./usr/share/icons/hicolor/32x32/apps/ombrix.png
-rw-r--r-- ./usr/share/icons/hicolor/48x48/apps/ombrix.png
-rw-r--r-- ./usr/share/icons/hicolor/64x64/apps/ombrix.png
-rw-r--r-- ./usr/share/man/man1/ombrix-capture.1.gz
-rw-r--r-- ./usr/share/man/man1/ombrix.1.gz
-rw-r--r-- ./usr/share/ombrix/$music"
if [ "$listing" = "$expected" ]; then
  ok "the package installs the expected files"
else
  fail "the package installs:"$'\n'"$listing"$'\n'"expected:"$'\n'"$expected"
fi

root=$work/root
dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg -x failed"; exit 1; }
share=$root/usr/share

for program in ombrix ombrix-capture; do
  printed=$("$root/usr/bin/$program" --version)
  [ "$printed" = "$program $version" ] || fail "$program --version printed '$printed', expected '$program $version'"
done
ok "ombrix and ombrix-capture print version $version"

# The largest spectrum bin a trace shows (0 for none).
loudest() {
  python3 -c '
import json, sys
print(max((max(c["bins"].values()) for c in map(json.loads, open(sys.argv[1])) if c.get("bins")), default=0))' "$1"
}

# ombrix-capture from another folder: the music from ../share/ombrix.
mkdir -p "$work/elsewhere"
(cd "$work/elsewhere" && "$root/usr/bin/ombrix-capture" --duration 120 --trace trace.jsonl >out.txt 2>err.txt)
status=$?
peak=$(loudest "$work/elsewhere/trace.jsonl")
if [ "$status" -eq 0 ] && python3 -c "import sys; sys.exit(not float('$peak') > 0.01)" &&
  ! grep -q "music file" "$work/elsewhere/err.txt"; then
  ok "ombrix-capture from another folder plays the installed music (loudest bin $peak)"
else
  fail "ombrix-capture from another folder: status $status, loudest bin $peak: $(cat "$work/elsewhere/err.txt")"
fi
# The same executable away from the music: silent, and it says why.
mkdir -p "$work/alone/bin"
cp "$root/usr/bin/ombrix-capture" "$work/alone/bin/"
(cd "$work/elsewhere" && "$work/alone/bin/ombrix-capture" --duration 120 --trace alone.jsonl >out.txt 2>err.txt)
peak=$(loudest "$work/elsewhere/alone.jsonl")
if [ "$peak" = 0 ] && grep -q "music file $music: .*; the show runs without music" "$work/elsewhere/err.txt"; then
  ok "away from the music the same executable plays none and says so"
else
  fail "away from the music: loudest bin $peak: $(cat "$work/elsewhere/err.txt")"
fi

# The desktop entry.
entry=$share/applications/ombrix.desktop
if desktop-file-validate "$entry"; then ok "desktop-file-validate accepts the desktop entry"; else fail "desktop-file-validate"; fi
grep -qx "Exec=ombrix" "$entry" || fail "the entry does not run ombrix: $(grep ^Exec= "$entry")"
# Every command of the entry (the show and its actions) is one the packaged
# ombrix accepts: its flags, then --version, end with status 0.
while read -r command; do
  read -r -a words <<<"$command"
  [ "${words[0]}" = ombrix ] && "$root/usr/bin/ombrix" "${words[@]:1}" --version >/dev/null 2>&1 ||
    fail "the entry's command '$command' is not one the packaged ombrix accepts"
done < <(sed -n 's/^Exec=//p' "$entry")
grep -qx "Icon=ombrix" "$entry" || fail "the entry does not name the icon ombrix"
grep -q "^Comment=.*[Ff]lickers.*photosensitiv" "$entry" || fail "the entry's comment does not warn of the flicker"
for png in "$share"/icons/hicolor/*/apps/ombrix.png; do
  size=$(basename "$(dirname "$(dirname "$png")")")
  read -r format geometry < <(identify -format "%m %wx%h\n" "$png")
  [ "$format $geometry" = "PNG $size" ] || fail "$png is $format $geometry"
done
ok "the icons are PNG files of their folders' sizes"
for page in ombrix ombrix-capture; do
  text=$(gzip -dc "$share/man/man1/$page.1.gz")
  echo "$text" | grep -q "photosensitive epilepsy" || fail "man page $page lacks the warning"
  echo "$text" | grep -qF -- '\-\-music' || fail "man page $page lacks the options"
done
grep -q "Permission is hereby granted" "$share/doc/ombrix/copyright" || fail "the copyright file lacks the licence"
ok "man pages and copyright file"

# ombrix itself under Xvfb, from another folder, started for the first time:
# the photosensitivity warning (Enter: watch gently), the dialog (Enter), the
# lit picture (the music was found) and no word from the sound system.
cat >"$work/show.sh" <<'SHOW'
#!/usr/bin/env bash
rm -rf config
XDG_CONFIG_HOME=$PWD/config "$1" >out.txt 2>err.txt &
pid=$!
for _ in $(seq 1 60); do xdotool search --onlyvisible --name "photosensitivity warning" >/dev/null 2>&1 && break; sleep 0.5; done
sleep 1
xdotool key Return
for _ in $(seq 1 60); do
  xdotool search --onlyvisible --name "photosensitivity warning" >/dev/null 2>&1 ||
    { xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1 && break; }
  sleep 0.5
done
sleep 1
xdotool key Return
lit=0
for _ in $(seq 1 30); do
  sleep 1
  import -window root shot.png
  if [ "$(convert shot.png -crop 800x564+241+247 +repage -format '%[max]' info:)" -gt 2048 ]; then lit=1; break; fi
done
xdotool key Escape
for _ in $(seq 1 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.5; done
kill "$pid" 2>/dev/null
wait "$pid"
echo "$? $lit"
SHOW
chmod +x "$work/show.sh"
read -r status lit < <(cd "$work/elsewhere" && env -u SDL_AUDIODRIVER -u SDL_VIDEODRIVER \
  xvfb-run -a -s "-screen 0 1280x1024x24" "$work/show.sh" "$root/usr/bin/ombrix")
errors=$(cat "$work/elsewhere/err.txt")
if [ "$status" = 0 ] && [ "$lit" = 1 ] && ! echo "$errors" | grep -q -e "ALSA lib" -e "music file"; then
  ok "ombrix from another folder shows the lit picture; its stderr: ${errors:-nothing}"
else
  fail "ombrix from another folder: status $status, lit $lit, stderr: $errors"
fi

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "the package passes every check"
