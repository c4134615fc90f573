// The data the program carries inside itself: seven JPEG pictures and the application icon.
#pragma once

#include <span>

#include "toolkit/graphics.h"

namespace resources {

// Progressive 8-bit JPEG, 417 x 417, three components without chroma subsampling.
extern const std::span<const unsigned char> Picture1, Picture2, Picture3, Picture4, Picture5,
    Picture6, Picture7;

// The application icon at size x size pixels (1 <= size <= 4096), opaque, in TPixelLayout::Xrgb32.
TRgbImage Icon(int size);

}  // namespace resources
