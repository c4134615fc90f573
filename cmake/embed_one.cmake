# Writes OUT, a C++ source that holds the bytes of IN as NS::SYMBOL (run by embed_files).
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" n)
math(EXPR size "${n} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUT}"
"// Generated from ${IN}; do not edit.\n#include <cstddef>\n#include <span>\n"
"namespace ${NS} {\nalignas(16) static const unsigned char data[${size}] = {\n${bytes}\n};\n"
"extern const std::span<const unsigned char> ${SYMBOL}(data, ${size});\n}\n")
