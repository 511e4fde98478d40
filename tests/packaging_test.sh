#!/usr/bin/env bash
# Installs the build into a temporary prefix and as a Debian package, checks
# the installed files with the desktop's own validators, runs the installed
# program, and removes the package again.
# Usage: packaging_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
id=com.velmarine.local
package=velmarine-local-status
work=$(mktemp -d)
overlaid=()
cleanup() {
  local dir
  # Detached at once: this very shell runs from /usr.
  for dir in "${overlaid[@]}"; do umount --lazy "$dir"; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(sudo -n)

echo "-- install into a temporary prefix"
prefix="$work/prefix with space"
cmake --install "$build" --prefix "$prefix" >/dev/null
desktop-file-validate "$prefix/share/applications/$id.desktop"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/$id.metainfo.xml"
for size in 16 24 32 48 64 128 256; do
  file "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png" | grep -q "${size} x ${size}" ||
    fail "icon ${size}x${size}"
done
# Exec is the bare command on PATH: a launcher puts it into the startup
# notification ID, which a quoted path with spaces would break.
exec_line=$(sed -n 's/^Exec=//p' "$prefix/share/applications/$id.desktop")
[[ "$exec_line" == "$package" ]] || fail "Exec is not the command on PATH: $exec_line"
try_exec=$(sed -n 's/^TryExec=//p' "$prefix/share/applications/$id.desktop")
[[ "$try_exec" == "$prefix/bin/$package" && -x "$try_exec" ]] || fail "TryExec: $try_exec"
executable="$prefix/bin/$package"
for size in 16 24 32 48 64 128 256; do
  bundle_icon="$prefix/lib/velmarine-local/Velmarine Local Host.app/Contents/Resources/icons/$size.png"
  file "$bundle_icon" | grep -q "${size} x ${size}" || fail "bundle icon ${size}x${size}"
done

echo "-- no TLS stack for a loopback GET"
installed="$prefix/lib/velmarine-local/Velmarine Local Host.app/Contents/MacOS/Velmarine Local Host"
if ldd "$installed" | grep -E -i "libcurl|libssl|libcrypto|gnutls"; then
  fail "the installed program loads a TLS or curl library"
fi

if ldd "$installed" | grep -E "libgtk|libadwaita|libQt"; then
  fail "the installed program links a desktop toolkit, which only its modules should load"
fi

echo "-- the installed program, through its link, in a terminal"
out=$(printf '2\n' | env -i PATH="$PATH" "$prefix/bin/$package")
grep -q "Version 1.0.0 is installed" <<<"$out" || fail "version from the installed Info.plist: $out"

echo "-- the installed program on a desktop"
"$here/with_xvfb.sh" bash -c '
  set -euo pipefail
  "$1" </dev/null >/dev/null 2>&1 &
  program=$!
  window=$("$2/support/x11_dialog_window.sh")
  xdotool windowfocus --sync "$window" key Return
  wait $program
  xclip -o -selection clipboard | jq -e ".applicationVersion == \"1.0.0\"" >/dev/null
' _ "$executable" "$here" || fail "desktop run"

echo "-- launched from its desktop entry under a window manager"
"$here/with_xvfb.sh" bash -c '
  set -euo pipefail
  build=$1 prefix=$2 work=$3
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  "$4/support/window_manager_ready.sh"
  "$build/tests/startup_watch" 8000 >"$work/startup" &
  watcher=$!
  for _ in $(seq 100); do grep -q watching "$work/startup" && break; sleep 0.02; done
  XDG_DATA_DIRS="$prefix/share" PATH="$prefix/bin:$PATH" gtk-launch com.velmarine.local 2>/dev/null
  window=$("$4/support/x11_dialog_window.sh")
  focused=
  for _ in $(seq 100); do
    focused=$(xdotool getwindowfocus 2>/dev/null || true)
    [[ "$focused" == "$window" ]] && break
    sleep 0.02
  done
  [[ "$focused" == "$window" ]] || { echo "the dialog has no keyboard focus ($focused)"; exit 1; }
  xdotool key Escape
  kill "$watcher"; wait "$watcher" 2>/dev/null || true
  id=$(sed -n "s/^[0-9]* new: ID=\"\{0,1\}\([^\" ]*\).*/\1/p" "$work/startup")
  [[ -n "$id" ]] || { echo "no startup sequence began: $(cat "$work/startup")"; exit 1; }
  removed=$(awk -v id="$id" "\$2 == \"remove:\" && \$3 == \"ID=\" id {print \$1}" "$work/startup")
  mapped=$(awk "\$2 == \"mapped\" {print \$1; exit}" "$work/startup")
  [[ -n "$removed" && -n "$mapped" ]] || { echo "startup sequence $id never completed: $(cat "$work/startup")"; exit 1; }
  (( removed - mapped < 2000 )) || { echo "startup completed $((removed - mapped)) ms after the window mapped"; exit 1; }
' _ "$build" "$prefix" "$work" "$here" || fail "menu launch"

echo "-- the README's removal recipe removes everything the install made"
xargs -d '\n' rm -f <"$build/install_manifest.txt"
left=$(find "$prefix" -type f -o -type l)
[[ -z "$left" ]] || fail "installed, but not in the install manifest: $left"

echo "-- Debian package"
# Installed and removed in this mount namespace's own view of the system: the
# machine's /usr, /var and /etc below, every change in a temporary directory
# above, so the machine, and a copy of the package it may have installed,
# stay as they are.
if [[ $(id -u) -eq 0 && "${STATUS_PRIVATE_MOUNTS:-}" == 1 ]]; then
  for dir in /usr /var /etc; do
    mkdir -p "$work/system$dir" "$work/system$dir.work"
    mount -t overlay overlay \
      -o "lowerdir=$dir,upperdir=$work/system$dir,workdir=$work/system$dir.work" "$dir"
    overlaid+=("$dir")
  done
else
  echo "packaging: no private mount namespace here; the package is installed for the test and removed"
fi
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/${package}_*.deb)
lintian --fail-on error "$deb"
"${as_root[@]}" dpkg -i "$deb" >/dev/null
installed_exec=$(sed -n 's/^Exec=//p' "/usr/share/applications/$id.desktop")
[[ "$(command -v "$installed_exec")" == "/usr/bin/$package" ]] || fail "packaged Exec: $installed_exec"
dpkg-query -W -f='${Depends}\n' "$package" | tr ',' '\n' | sed 's/^ *//' >"$work/depends"
for needed in qt6-qpa-plugins qt6-wayland xclip wl-clipboard; do
  grep -qx "$needed" "$work/depends" || fail "package does not depend on $needed: $(cat "$work/depends")"
done
# GNOME's alert, the other GTK desktops' alert, and the Qt dialog for every
# other session.
for needed in libgtk-4-1 libadwaita-1-0 libgtk-3-0 libqt6widgets6; do
  grep -q "^$needed\b" "$work/depends" || fail "package does not depend on $needed: $(cat "$work/depends")"
done
for module in qt gtk gtk3; do
  dpkg -L "$package" | grep -q "/Contents/PlugIns/libstatus-desktop-$module.so$" ||
    fail "the $module desktop module is not in the package"
done
dpkg -L "$package" | grep -qx "/usr/share/icons/hicolor/scalable/apps/$id.svg" || fail "icon"
out=$(printf '2\n' | env -i PATH="$PATH" "/usr/bin/$package")
grep -q "Version 1.0.0 is installed" <<<"$out" || fail "packaged program: $out"
"${as_root[@]}" dpkg -r "$package" >/dev/null
[[ ! -e "/usr/bin/$package" && ! -e "/usr/share/applications/$id.desktop" &&
   ! -e "/usr/lib/velmarine-local" ]] || fail "files left after removal"
echo "packaging: all checks passed"
