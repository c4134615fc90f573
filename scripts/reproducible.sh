#!/usr/bin/env bash
# make reproducible: builds this commit twice, from two clean clones that differ in everything a
# build must not depend on, and compares every artefact bit for bit (diffoscope shows what differs).
#   scripts/reproducible.sh [TARGET...]   (default: every target below that the Makefile has)
# Exits 1 when an artefact differs or is missing, 2 when a build fails. Each run works in a folder
# of its own under $TMPDIR (/tmp), so that runs at the same time never meet; it is taken away when
# every artefact is identical, and kept, with the builds' logs and diffoscope's reports, otherwise.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$root" rev-parse HEAD)
version=$(sed -n '1s/^[^(]*(\([^)]*\)).*/\1/p' "$root/debian/changelog")
upstream=${version%-*}
arch=$(dpkg --print-architecture)

# The artefacts: "make target" and the file it writes, relative to the clone. One line each.
artefacts=(
  "deb           build-deb/zorvanka_${version}_${arch}.deb"
  "deb           build-deb/zorvanka_${version}_${arch}.deb:usr/games/zorvanka"
  "deb           build-deb/zorvanka-dbgsym_${version}_${arch}.deb"
  "windows       build-windows/app/zorvanka.exe"
  "windows-dist  build-windows/zorvanka-${upstream}-win32.zip"
  "windows-dist  build-windows/zorvanka-${upstream}-setup.exe"
  "web           build-web/zorvanka.html"
  "web           build-web/site/"
  "web           build-web/zorvanka-${upstream}-site.tar.xz"
  "release       build-release/zorvanka-${upstream}/"
)
# A folder ("path/") stands for every file in it: the two builds must hold the same names, each
# the same bytes.

# The targets to build: those asked for, or every one of the table's that the Makefile has.
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for line in "${artefacts[@]}"; do
    t=${line%% *}
    grep -q "^$t:" "$root/Makefile" && [[ " ${targets[*]} " != *" $t "* ]] && targets+=("$t")
  done
fi
for t in "${targets[@]}"; do
  grep -q "^$t:" "$root/Makefile" || { echo "reproducible: the Makefile has no target '$t'" >&2; exit 2; }
done
[ -z "$(git -C "$root" status --porcelain --untracked-files=no)" ] ||
  echo "reproducible: note: uncommitted changes are not built; the clones hold commit $commit" >&2

faketime_lib=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/faketime/libfaketime.so.1
[ -f "$faketime_lib" ] && command -v diffoscope >/dev/null ||
  { echo "reproducible: libfaketime or diffoscope is missing: run scripts/setup.sh reproducible" >&2; exit 2; }

# Without its zone file the second build's zone would silently be UTC.
[ -f /usr/share/zoneinfo/Pacific/Kiritimati ] ||
  { echo "reproducible: no zone Pacific/Kiritimati (tzdata): run scripts/setup.sh reproducible" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/zorvanka-reproducible.XXXXXX")
finish() {
  local status=$?
  if [ "$status" -eq 0 ]; then
    rm -rf "$work"
  else
    echo "reproducible: the builds, their logs and the reports stay in $work" >&2
  fi
}
trap finish EXIT
mkdir -p "$work/locale"
# The second build's locale, made from Debian's locale sources (the locales package) into a folder
# of its own, so that nothing of the system's configuration changes.
localedef -i ru_RU -f UTF-8 "$work/locale/ru_RU.UTF-8" 2>/dev/null ||
  test -f "$work/locale/ru_RU.UTF-8/LC_CTYPE" ||
  { echo "reproducible: localedef could not make ru_RU.UTF-8 (the locales package?)" >&2; exit 2; }

# fake OFFSET COMMAND...: runs COMMAND with the clock OFFSET seconds ahead. libfaketime is preloaded
# directly: the faketime wrapper names its shared memory after its own pid, and fails ("sem_open:
# File exists") where an earlier one that was killed left its files behind. Only the clock is
# faked, not the files' times (NO_FAKE_STAT). dpkg-source (apt-get source unpacks libjpeg-turbo's
# source with it) runs with the real clock, through a stand-in first on PATH: its "touch this file
# now", Perl's utime(undef, undef), gets garbage times from libfaketime 0.9.10 and fails (EINVAL).
mkdir -p "$work/bin"
cat >"$work/bin/dpkg-source" <<'EOF'
#!/bin/sh
exec env -u LD_PRELOAD -u FAKETIME /usr/bin/dpkg-source "$@"
EOF
chmod 755 "$work/bin/dpkg-source"
fake() {
  local offset=$1
  shift
  env PATH="$work/bin:$PATH" LD_PRELOAD="$faketime_lib" FAKETIME="$offset" NO_FAKE_STAT=1 "$@"
}

# build NAME CLONE TIME TZ LOCALE UMASK JOBS: clones the commit into CLONE and makes the targets
# there with the given clock offset (libfaketime), time zone, locale, umask, jobs and home.
build() (
  name=$1 clone=$2 offset=$3 tz=$4 locale=$5 mask=$6 jobs=$7
  home=$work/home-$name log=$work/$name.log
  # The clone is checked out under the umask too, as a user with that umask would have it.
  umask "$mask"
  mkdir -p "$home" "$(dirname "$clone")"
  git clone -q --no-local --no-hardlinks "$root" "$clone"
  git -C "$clone" checkout -q --detach "$commit"
  echo "reproducible: build $name in $clone (clock $(fake "$offset" date -u '+%F %T UTC'), TZ=$tz, LC_ALL=$locale, umask $mask, $jobs jobs, HOME=$home)"
  start=$SECONDS
  if ! (cd "$clone" &&
        fake "$offset" env HOME="$home" TZ="$tz" LC_ALL="$locale" LANG="$locale" LOCPATH="$work/locale" \
          JOBS="$jobs" make "${targets[@]}") >"$log" 2>&1; then
    tail -40 "$log" >&2
    echo "reproducible: build $name failed (the whole log: $log)" >&2
    exit 2
  fi
  echo "reproducible: build $name took $((SECONDS - start)) s"
)

a=$work/a/zorvanka
b=$work/second-build/src/zv-checkout
build a "$a" "+0" UTC C.UTF-8 022 8
# b: 2 days, 3 h 17 min 17 s later, fourteen hours east of UTC, in Russian.
build b "$b" "+184637" Pacific/Kiritimati ru_RU.UTF-8 002 3

# A file inside a .deb ("pkg.deb:path") is taken out of it to be compared on its own.
extract() {
  local file=$1 out=$2
  case $file in
    *.deb:*) dpkg-deb --fsys-tarfile "${file%%:*}" | tar -xOf - "./${file#*:}" >"$out" ;;
    *) cp "$file" "$out" ;;
  esac
}

# The files to compare, "target path" each: a folder's files are those either build wrote there.
compared=()
for line in "${artefacts[@]}"; do
  read -r t path <<<"$line"
  [[ " ${targets[*]} " == *" $t "* ]] || continue
  if [[ $path != */ ]]; then
    compared+=("$t $path")
    continue
  fi
  files=$(for clone in "$a" "$b"; do
            if [ -d "$clone/$path" ]; then (cd "$clone/$path" && find . -type f -printf '%P\n'); fi
          done | LC_ALL=C sort -u)
  [ -n "$files" ] || files="."  # an empty or missing folder is reported missing
  while IFS= read -r f; do compared+=("$t $path$f"); done <<<"$files"
done

status=0
mkdir -p "$work/compare"
for line in "${compared[@]}"; do
  read -r t path <<<"$line"
  name=$(printf '%s' "$path" | tr '/:' '__')
  fa=$work/compare/a-$name fb=$work/compare/b-$name
  if ! extract "$a/$path" "$fa" 2>/dev/null || ! extract "$b/$path" "$fb" 2>/dev/null; then
    echo "MISSING    $path (make $t wrote no such file)"
    status=1
    continue
  fi
  sa=$(sha256sum <"$fa" | cut -d' ' -f1)
  sb=$(sha256sum <"$fb" | cut -d' ' -f1)
  if [ "$sa" = "$sb" ]; then
    echo "$sa  $path  identical"
  else
    echo "$sa  $path  (build a)"
    echo "$sb  $path  (build b)  DIFFERENT:"
    diffoscope --text "$work/compare/$name.diff" --max-text-report-size 0 "$fa" "$fb" >/dev/null 2>&1 || true
    head -c 20000 "$work/compare/$name.diff"
    echo "(the whole diffoscope report: $work/compare/$name.diff)"
    status=1
  fi
done
exit $status
