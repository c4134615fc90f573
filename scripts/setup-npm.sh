#!/usr/bin/env bash
# Installs the web page's test, lint and measuring tools into tools/node_modules from
# tools/package-lock.json (exact versions), with the machine's Node.js and npm; again only when
# the lock file changed since the last install.
set -euo pipefail
tools=$(cd "$(dirname "$0")/../tools" && pwd)
command -v npm >/dev/null || { echo "setup: npm is missing (the web tools are installed with the machine's Node.js and npm)" >&2; exit 1; }
stamp=$tools/node_modules/.zorvanka-lock.sha256
want=$(sha256sum "$tools/package-lock.json" | cut -d' ' -f1)
[ "$(cat "$stamp" 2>/dev/null)" = "$want" ] && exit 0
echo "setup: installing the web tools of tools/package-lock.json (npm ci)"
(cd "$tools" && npm ci --no-fund --no-audit --loglevel=error)
echo "$want" > "$stamp"
