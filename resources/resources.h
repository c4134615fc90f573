// The data the program carries inside itself: seven JPEG pictures and the application icon.
#pragma once

#include <span>

namespace resources {

// Progressive 8-bit JPEG, 417 x 417, three components without chroma subsampling.
extern const std::span<const unsigned char> Picture1, Picture2, Picture3, Picture4, Picture5,
    Picture6, Picture7;

// 32 x 32 pixels in 16 colours, as XPM lines.
extern const char* const* const Icon;

}  // namespace resources
