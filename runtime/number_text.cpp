// Whole numbers as plain decimal text and back.
#include "runtime/number_text.h"

#include <charconv>

String IntToStr(std::int32_t value) {
  char buffer[16];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)ec;  // 16 bytes always hold a 32-bit number
  return String(buffer, end);
}

std::int32_t StrToInt(const String& text) {
  const char* first = text.data();
  const char* last = first + text.size();
  // from_chars takes a leading '-' but not '+'; "+-1" stays an error.
  if (first != last && *first == '+' && !(last - first > 1 && first[1] == '-')) ++first;
  std::int32_t value = 0;
  auto [end, ec] = std::from_chars(first, last, value);
  if (first == last || ec != std::errc{} || end != last)
    throw EConvertError("'" + text + "' is not a valid integer value");
  return value;
}
