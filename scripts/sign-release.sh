#!/bin/sh
# Signs a release folder (make release GPG_KEY=KEY calls it): the .dsc and the .changes inline
# (debsign, which also writes the signed .dsc's checksums into the .changes), then SHA256SUMS
# over every file, detached and armoured as SHA256SUMS.asc. gpg's own GNUPGHOME and agent are used.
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
(cd "$out" && find . -type f ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort | xargs -d '\n' sha256sum >SHA256SUMS)
gpg --batch --quiet --yes --local-user "$key" --armor --detach-sign --output "$out/SHA256SUMS.asc" "$out/SHA256SUMS"
echo "sign-release: signed $(basename "$changes"), its .dsc and SHA256SUMS (SHA256SUMS.asc) with $key" >&2
