#!/usr/bin/env bash
# Installs the Debian packages of the named groups in debian-packages.txt that are missing.
# Beyond packages it adds, where a group needs them, the i386 architecture (noted in $added_i386)
# and apt source entries for Debian's source packages ($sources); --undo (make unsetup) takes
# both away again, with every i386 package, and nothing else.
#   scripts/setup.sh [GROUP...]   (default: build test)
#   scripts/setup.sh --undo
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
sources=/etc/apt/sources.list.d/zorvanka-sources.sources
added_i386=/var/lib/zorvanka/added-architecture-i386
undo=no
[ "${1:-}" != --undo ] || { undo=yes; shift; }
groups=("$@")
[ ${#groups[@]} -gt 0 ] || [ "$undo" = yes ] || groups=(build test)

wanted=()
for g in "${groups[@]}"; do
  line=$(grep -E "^$g:" "$here/debian-packages.txt" || true)
  [ -n "$line" ] || { echo "setup: no package group '$g' in debian-packages.txt" >&2; exit 2; }
  read -r -a pkgs <<<"${line#*:}"
  wanted+=("${pkgs[@]}")
done

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive

# Another apt may be running (unattended upgrades at a desktop's boot, another set-up): wait for its
# lock, up to ten minutes, and say so, rather than stop with "Could not get lock". apt-get waits
# for dpkg's lock itself (DPkg::Lock::Timeout, saying so each second); the package lists' lock of
# apt-get update it does not wait for, so that one is retried here.
lock_wait=600
apt_get() {
  local deadline=$((SECONDS + lock_wait)) said=no log status
  log=$(mktemp)
  while :; do
    status=0
    "${sudo[@]}" apt-get -o DPkg::Lock::Timeout="$lock_wait" "$@" 2>"$log" || status=$?
    if [ "$status" -eq 0 ] || ! grep -q 'Could not get lock' "$log" || [ "$SECONDS" -ge "$deadline" ]; then
      cat "$log" >&2
      rm -f "$log"
      return "$status"
    fi
    if [ "$said" = no ]; then
      echo "setup: another apt holds its lock ($(grep -m1 -o 'Could not get lock.*' "$log")); waiting up to $((lock_wait / 60)) minutes" >&2
      said=yes
    fi
    sleep 5
  done
}

if [ "$undo" = yes ]; then
  refresh=no
  if [ -f "$added_i386" ]; then
    if dpkg --print-foreign-architectures | grep -qx i386; then
      # Every i386 package goes (libc6:i386 is marked essential, but only for i386), and wine,
      # whose 32-bit half they are: without it, apt would bring wine's 64-bit half in instead.
      # Nothing may be installed in their place.
      purge=('?architecture(i386)')
      ! dpkg-query -W -f='${db:Status-Status}\n' wine 2>/dev/null | grep -qx installed || purge+=(wine)
      would=$(apt-get -s purge --allow-remove-essential "${purge[@]}" | sed -n 's/^Inst \([^ ]*\).*/\1/p' | tr '\n' ' ')
      [ -z "$would" ] || { echo "setup: removing the i386 packages would make apt install ${would}instead: left as it is" >&2; exit 1; }
      echo "setup: removing the i386 architecture, which the set-up added, with every i386 package${purge[1]:+ and wine}"
      apt_get purge -y -q --allow-remove-essential "${purge[@]}"
      "${sudo[@]}" dpkg --remove-architecture i386
      refresh=yes
    fi
    "${sudo[@]}" rm -f "$added_i386"
    "${sudo[@]}" rmdir --ignore-fail-on-non-empty "${added_i386%/*}"
  elif dpkg --print-foreign-architectures | grep -qx i386; then
    echo "setup: the i386 architecture stays: the set-up did not add it (no $added_i386)"
  fi
  if [ -f "$sources" ]; then
    echo "setup: removing $sources"
    "${sudo[@]}" rm -f "$sources"
    refresh=yes
  fi
  [ "$refresh" = no ] || apt_get update -q
  echo "setup: apt is configured as before the set-up; the other packages it installed stay (apt-get autoremove)"
  exit 0
fi

# The Windows build: Wine's 32-bit half comes from the i386 architecture, and libjpeg-turbo's
# source from Debian's source packages. The source entries are the machine's own Debian archive
# (a mirror or proxy included): a deb-src twin of each deb entry that apt knows as Debian's,
# kept in $sources unless the machine has such entries of its own.
# The web build and the fuzzer take libjpeg-turbo's source from there too, and the bench its web peer's.
refresh=no
if printf '%s\n' "${groups[@]}" | grep -qxE 'windows|web|bench|fuzz'; then
  if printf '%s\n' "${groups[@]}" | grep -qx windows && ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386
    "${sudo[@]}" mkdir -p "${added_i386%/*}"
    echo "added by $here/scripts/setup.sh; scripts/setup.sh --undo removes it" | "${sudo[@]}" tee "$added_i386" >/dev/null
    refresh=yes
  fi
  # Each index target apt has: type, archive, suite, component, where it is configured, and the
  # origin its Release file names (last: it may hold spaces).
  targets() { apt-get indextargets --format '$(TARGET_OF) $(REPO_URI) $(RELEASE) $(COMPONENT) $(SOURCESENTRY) $(ORIGIN)' | sort -u; }
  debian() { targets | awk -v type="$1" '$1 == type && $0 ~ / Debian$/ && NF == 6'; }
  # Without package lists apt knows no origins yet.
  [ -n "$(debian deb)" ] || apt_get update -q
  # The key a deb entry is checked with (FILE:N, a stanza of a .sources file or a line of a .list
  # file): its twin must name the same.
  signed_by() {
    case ${1%:*} in
      *.sources) awk -v n="${1##*:}" 'BEGIN { RS = ""; FS = "\n" } NR == n {
          for (i = 1; i <= NF; i++) {
            if (tolower($i) ~ /^signed-by:/) { print $i; on = 1 } else if (on && $i ~ /^[ \t]/) print $i; else on = 0
          } }' "${1%:*}" ;;
      *) sed -n "${1##*:}p" "${1%:*}" | sed -n 's/^[^[]*\[[^]]*signed-by=\([^] ]*\).*/Signed-By: \1/p' ;;
    esac
  }
  if ! debian deb-src | grep -vq " $sources:"; then
    debian=$(debian deb | awk '{ print $2, $3, $4, $5 }' | sort -u)
    [ -n "$debian" ] || {
      echo "setup: apt has no Debian archive configured to take libjpeg-turbo's source from; its entries:" >&2
      targets >&2
      exit 1
    }
    entries=$(printf '%s\n' "$debian" | while read -r uri suite component entry; do
      printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n' "$uri" "$suite" "$component"
      signed_by "$entry"
      echo
    done)
    if [ "$(cat "$sources" 2>/dev/null)" != "$entries" ]; then
      printf '%s\n' "$entries" | "${sudo[@]}" tee "$sources" >/dev/null
      refresh=yes
    fi
  fi
fi
[ "$refresh" = no ] || apt_get update -q
# The libjpeg-turbo source pinned in the tree must be the one Debian serves (it says which it serves).
if printf '%s\n' "${groups[@]}" | grep -qxE 'windows|web|fuzz'; then
  "$here/scripts/libjpeg-source.sh" --check
fi

missing=()
for p in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$p")
done
# The build's packages are debian/control's Build-Depends, listed there only (Debian's own place,
# which dpkg-buildpackage checks): for the build group, apt installs them from there when
# dpkg-checkbuilddeps finds one missing.
builddeps=()
if printf '%s\n' "${groups[@]}" | grep -qx build &&
   ! { command -v dpkg-checkbuilddeps >/dev/null && dpkg-checkbuilddeps "$here/debian/control" 2>/dev/null; }; then
  builddeps=("$here")
fi
[ ${#missing[@]} -eq 0 ] && [ ${#builddeps[@]} -eq 0 ] && exit 0

install() {
  [ ${#builddeps[@]} -eq 0 ] || apt_get build-dep -y -q --no-install-recommends "${builddeps[@]}" || return
  [ ${#missing[@]} -eq 0 ] || apt_get install -y -q --no-install-recommends "${missing[@]}"
}
echo "setup: installing ${missing[*]}${builddeps:+ and the Build-Depends of debian/control}"
# A fresh machine may have no package lists yet: refresh them once and try again.
if ! install; then
  apt_get update -q
  install
fi
