// Whole numbers as plain decimal text and back, whatever the locale.
#pragma once

#include <cstdint>
#include <stdexcept>

#include "runtime/text.h"

// Raised when a text is not a number.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Plain decimal text: an optional minus sign and digits, whatever the locale.
String IntToStr(std::int32_t value);
// Reads plain decimal text (optional sign, digits, nothing else); throws EConvertError otherwise.
std::int32_t StrToInt(const String& text);
