// Text as the program holds it: single bytes, Cyrillic in code page 1251.
#pragma once

#include <string>

// Every String of the program (captions, titles, font names, the dialog's lines) is code page
// 1251; codepage.h turns it into Unicode.
using String = std::string;
