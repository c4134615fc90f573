#!/bin/sh
# Signs a release folder (make release GPG_KEY=KEY calls it): the .dsc and the .changes inline
# (debsign, which also writes the signed .dsc's checksums into the .changes); the key's public
# half beside them (zorvanka-release-key.asc, armoured, so that a user verifies from an empty
# keyring) and its fingerprint in RELEASE (Signing-Key); then SHA256SUMS over every file,
# detached and armoured as SHA256SUMS.asc. gpg's own GNUPGHOME and agent are used.
#   scripts/sign-release.sh DIR KEY
set -eu
out=$1
key=$2
fail() { echo "sign-release: $*" >&2; exit 1; }
changes=$(ls "$out"/*.changes 2>/dev/null | head -1)
[ -n "$changes" ] || fail "no .changes in $out"
gpg --batch --list-secret-keys "$key" >/dev/null 2>&1 || fail "gpg has no secret key $key"
debsign -k"$key" --re-sign "$changes" >"$out/debsign.log" 2>&1 || { cat "$out/debsign.log" >&2; rm -f "$out/debsign.log"; fail "debsign failed"; }
rm -f "$out/debsign.log" "$out/SHA256SUMS.asc"
fingerprint=$(gpg --batch --with-colons --list-keys "$key" | awk -F: '$1 == "fpr" { print $10; exit }')
gpg --batch --armor --export-options export-minimal --export "$fingerprint" >"$out/zorvanka-release-key.asc"
sed -i '/^Signing-Key: /d' "$out/RELEASE"
echo "Signing-Key: $fingerprint" >>"$out/RELEASE"
# The project's release key is the one its source carries (release-key.asc); another key is fine
# for a trial, and said.
here=$(cd "$(dirname "$0")/.." && pwd)
project=$(gpg --batch --with-colons --show-keys "$here/release-key.asc" 2>/dev/null | awk -F: '$1 == "fpr" { print $10; exit }')
[ "$fingerprint" = "$project" ] ||
  echo "sign-release: note: $fingerprint is not the project's release key ($project, release-key.asc)" >&2
(cd "$out" && find . -type f ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort | xargs -d '\n' sha256sum >SHA256SUMS)
gpg --batch --quiet --yes --local-user "$key" --armor --detach-sign --output "$out/SHA256SUMS.asc" "$out/SHA256SUMS"
echo "sign-release: signed $(basename "$changes"), its .dsc and SHA256SUMS (SHA256SUMS.asc) with $fingerprint" >&2
