#!/bin/sh
# Checks the built binary for the hardening a distribution expects, from its ELF headers.
set -u
bin=$1
fail=0
check() { if eval "$2"; then echo "ok: $1"; else echo "MISSING: $1" >&2; fail=1; fi; }
headers=$(readelf -W -h -l -d "$bin")
symbols=$(readelf -W --dyn-syms "$bin")
check "position-independent executable" 'echo "$headers" | grep -q "Type:.*DYN" && echo "$headers" | grep -q "FLAGS_1.*PIE"'
check "full RELRO" 'echo "$headers" | grep -q GNU_RELRO && echo "$headers" | grep -qE "BIND_NOW|FLAGS.*NOW"'
check "stack protector" 'echo "$symbols" | grep -q __stack_chk_fail'
check "_FORTIFY_SOURCE" 'echo "$symbols" | grep -qE "__[a-z]+_chk@"'
check "non-executable stack" 'echo "$headers" | grep -E "GNU_STACK" | grep -qv "RWE"'
exit $fail
