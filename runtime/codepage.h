// Code page 1251 (Cyrillic): the program's single-byte texts and their Unicode characters.
#pragma once

#include <string>
#include <string_view>

// The Unicode character of a byte; the one unassigned byte (0x98) gives U+FFFD.
char32_t Cp1251ToUnicode(unsigned char byte);
// The same text in UTF-8.
std::string Cp1251ToUtf8(std::string_view text);
