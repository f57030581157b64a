# Installing into a prefix gives the three programs and their three manual
# pages, which render and lint clean; the Debian package made by CPack from
# the same build holds them and the README, and installs and removes cleanly
# with dpkg (into a scratch root of its own).
. "$SRC/tests/e2e/lib.sh"
BUILD=$(cd "$BIN/.." && pwd)

cmake --install "$BUILD" --prefix "$WORK/p" > install.log
for program in bx-sweep defmorph listweft; do
  [ -x "p/bin/$program" ] || fail "p/bin/$program not installed"
  page="p/share/man/man1/$program.1"
  [ -f "$page" ] || { fail "$page not installed"; continue; }
  if command -v man > /dev/null; then
    MANWIDTH=80 man -l "$page" > page.txt 2> man.err || fail "man -l $page failed"
    [ -s man.err ] && fail "man -l $page: $(cat man.err)"
    grep -q "EXIT STATUS" page.txt && grep -q "SAFE FIRST RUN" page.txt || fail "$page: sections missing"
  else
    echo "man not installed: rendering not checked"
  fi
  if command -v mandoc > /dev/null; then
    mandoc -Tlint -Wwarning "$page" > lint.txt 2>&1 || fail "mandoc lint of $page: $(cat lint.txt)"
  elif command -v groff > /dev/null; then
    [ -z "$(groff -ww -man -z "$page" 2>&1)" ] || fail "groff warnings for $page"
  else
    echo "neither mandoc nor groff installed: lint skipped"
  fi
done
[ "$(ls p/bin)" = "$(printf 'bx-sweep\ndefmorph\nlistweft')" ] || fail "p/bin holds more: $(ls p/bin)"
"p/bin/bx-sweep" --version | grep -qx 'bx-sweep 3.1' || fail "the installed bx-sweep does not run"

if ! command -v cpack > /dev/null || ! command -v dpkg-deb > /dev/null; then
  echo "skipped the package: cpack or dpkg-deb missing"
  finish
  exit 0
fi
(cd "$BUILD" && cpack -G DEB -B "$WORK/pkg" > "$WORK/cpack.log" 2>&1) || { fail "cpack failed"; cat cpack.log >&2; }
deb=$(ls pkg/*.deb 2> /dev/null | head -n 1)
[ -n "$deb" ] || { fail "no .deb made"; finish; }
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' | grep -v '/$' | sort > contents.txt
for path in /usr/bin/bx-sweep /usr/bin/defmorph /usr/bin/listweft \
  /usr/share/man/man1/bx-sweep.1 /usr/share/man/man1/defmorph.1 /usr/share/man/man1/listweft.1 \
  /usr/share/doc/bbs-maintenance/README.md; do
  grep -qx "$path" contents.txt || fail "the package lacks $path"
done
[ "$(wc -l < contents.txt)" = 7 ] || fail "the package holds other files: $(cat contents.txt)"
dpkg-deb -f "$deb" Package | grep -qx bbs-maintenance || fail "package name"

# Install and remove in a root of its own, as dpkg does on a system.
root="$WORK/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg_root() { dpkg --root="$root" --force-depends --force-not-root --force-script-chrootless --log=/dev/null "$@"; }
dpkg_root -i "$deb" > dpkg.log 2>&1 || { fail "dpkg -i failed"; cat dpkg.log >&2; }
[ -x "$root/usr/bin/bx-sweep" ] && [ -f "$root/usr/share/man/man1/listweft.1" ] || fail "dpkg did not install the files"
dpkg_root -r bbs-maintenance >> dpkg.log 2>&1 || { fail "dpkg -r failed"; cat dpkg.log >&2; }
left=$(find "$root/usr" -type f 2> /dev/null || true)
[ -z "$left" ] || fail "files left after dpkg -r: $left"

finish
