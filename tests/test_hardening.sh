#!/bin/sh
# The built binary has the hardening a distribution expects, as devscripts' hardening-check reads
# it (PIE, stack protector, _FORTIFY_SOURCE, full RELRO and immediate binding), and a stack that
# is not executable, which hardening-check does not look at.
set -eu
bin=$1
# hardening-check reads readelf's English words: in another language it finds no known ELF type.
export LC_ALL=C
# Control-flow protection (IBT and shadow stack) is left out: the linker marks a program with it
# only when every object it links is marked, and Debian 12's C start files (Scrt1.o, crti.o) are not.
hardening-check --nocfprotection "$bin"
stack=$(readelf -W -l "$bin" | grep GNU_STACK) || { echo "$bin: no GNU_STACK header: the stack is executable" >&2; exit 1; }
case $stack in *RWE*) echo "$bin: executable stack: $stack" >&2; exit 1 ;; esac
echo " Non-executable stack: yes"
