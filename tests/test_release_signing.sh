#!/bin/sh
# Signing a release: a copy of the release folder DIR signed with a throwaway key made in a
# temporary GNUPGHOME (scripts/sign-release.sh, as make release GPG_KEY=KEY does), then checked
# whole (check_release.py, its signatures by that key among it); a SHA256SUMS changed after signing
# must fail its signature. Then the README's commands for verifying a release, exactly as written
# there, in the signed copy as a new user (an empty home, no GNUPGHOME) who has only downloaded the files;
# and scripts/compare-downloads.py, which must find the copy the same as DIR but for the signing.
# DIR itself must be unsigned (it was made without GPG_KEY).
#   tests/test_release_signing.sh DIR DEB_DIR WIN_DIR WEB_DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
dir=$1
fail() { echo "test_release_signing: $*" >&2; exit 1; }
[ ! -e "$dir/SHA256SUMS.asc" ] && ! grep -l "BEGIN PGP SIGNED" "$dir"/zorvanka_*.dsc "$dir"/*.changes >/dev/null 2>&1 ||
  fail "$dir is signed, though made without GPG_KEY"
work=$(mktemp -d "${TMPDIR:-/tmp}/zorvanka-signing.XXXXXX")
export GNUPGHOME="$work/gnupg"
cleanup() {
  for home in "$work/gnupg" "$work/user/.gnupg"; do
    [ ! -d "$home" ] || GNUPGHOME=$home gpgconf --kill all >/dev/null 2>&1 || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$GNUPGHOME"
gpg --batch --quiet --passphrase '' --quick-generate-key 'Zorvanka release test <release-test@zorvanka.invalid>' ed25519 sign 1d 2>/dev/null
key=$(gpg --batch --with-colons --list-secret-keys | awk -F: '$1 == "fpr" { print $10; exit }')
[ -n "$key" ] || fail "gpg made no key"
cp -a "$dir" "$work/release"
"$here/../scripts/sign-release.sh" "$work/release" "$key"
python3 "$here/check_release.py" "$work/release" --deb-dir "$2" --windows-dir "$3" --web-dir "$4" --key "$key" >"$work/check.log" 2>&1 ||
  { cat "$work/check.log" >&2; fail "the signed copy fails its checks"; }
(cd "$work/release" && sha256sum --quiet --check SHA256SUMS) || fail "the signed copy's SHA256SUMS does not hold"
# The README's block of commands under "Verifying a release", each line run as it stands.
commands=$(awk '/^### Verifying a release/ { on = 1; next } on && /^```sh/ { block = 1; next }
                block && /^```/ { exit } block { print }' "$here/../README.md")
[ -n "$commands" ] || fail "README.md has no sh block under '### Verifying a release'"
mkdir "$work/user"
(cd "$work/release" && env -u GNUPGHOME HOME="$work/user" sh -exc "$commands") >"$work/readme.log" 2>&1 ||
  { cat "$work/readme.log" >&2; fail "the README's commands for verifying a release fail on a signed release, from an empty keyring"; }
# What they print must agree: the commit RELEASE names is the archive's, and the key they imported
# is the one RELEASE names.
commit=$(sed -n 's/^Commit: //p' "$work/release/RELEASE")
[ "$(grep -cx "$commit" "$work/readme.log")" -ge 1 ] && grep -q "^Commit: $commit\$" "$work/readme.log" ||
  { cat "$work/readme.log" >&2; fail "the README's commands do not show the archive's commit beside RELEASE's"; }
grep -q "^Signing-Key: $key\$" "$work/release/RELEASE" || fail "RELEASE does not name the signing key $key"
# The signed copy against the unsigned folder, as a user compares the downloads with a build of
# their own: the same but for the signing; a downloaded file changed by one byte is found.
"$here/../scripts/compare-downloads.py" "$work/release" "$dir" >"$work/compare.log" 2>&1 ||
  { cat "$work/compare.log" >&2; fail "compare-downloads.py finds the signed copy different from the unsigned release"; }
for name in "$(basename "$dir"/zorvanka_*.dsc)" "$(basename "$dir"/zorvanka_*.changes)" RELEASE; do
  grep -qxF "  $name: identical but for its signature" "$work/compare.log" ||
    { cat "$work/compare.log" >&2; fail "compare-downloads.py does not say that $name differs by its signature only"; }
done
mkdir "$work/changed"
cp -a "$work/release/." "$work/changed/"
zip=$(basename "$dir"/zorvanka-*-win32.zip)
printf x >>"$work/changed/$zip"
! "$here/../scripts/compare-downloads.py" "$work/changed" "$dir" >"$work/compare.log" 2>&1 &&
  grep -qxF "  $zip: DIFFERENT" "$work/compare.log" ||
  { cat "$work/compare.log" >&2; fail "compare-downloads.py passes a zip changed by one byte"; }
echo "# changed after signing" >>"$work/release/SHA256SUMS"
! gpg --batch --verify "$work/release/SHA256SUMS.asc" "$work/release/SHA256SUMS" 2>/dev/null ||
  fail "a SHA256SUMS changed after signing still verifies"
echo "a copy of $dir signed with a throwaway key ($key) checks whole, and verifies with the README's commands from an empty keyring, and compares with the unsigned folder as the same but for the signing; a changed zip is found, a changed SHA256SUMS fails its signature"
