// JPEG decoding with libjpeg. libjpeg reports errors through a callback that must not return;
// here it longjmps back to the one frame that called setjmp, which holds only plain C data,
// so no C++ destructor is skipped and no exception crosses libjpeg's C frames.
#include "toolkit/jpeg.h"

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "toolkit/backend.h"

namespace {

// Bigger pictures than this, or streams with more scans, are refused as damaged: the program's
// own are 417 x 417 with a dozen scans, and a crafted stream must not take minutes or gigabytes.
constexpr JDIMENSION kMaxSide = 8192;
constexpr int kMaxScans = 256;

struct Failure {
  jpeg_error_mgr manager;
  jpeg_progress_mgr progress;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void Fail(j_common_ptr cinfo) {
  auto* failure = reinterpret_cast<Failure*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, failure->message);
  std::longjmp(failure->jump, 1);
}

// Warnings mean damaged data that libjpeg would paper over with grey: treat them as errors.
void Message(j_common_ptr cinfo, int level) {
  if (level < 0) Fail(cinfo);
}

void Progress(j_common_ptr cinfo) {
  auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (dinfo->input_scan_number > kMaxScans) {
    auto* failure = reinterpret_cast<Failure*>(cinfo->err);
    std::snprintf(failure->message, sizeof failure->message, "more than %d scans", kMaxScans);
    std::longjmp(failure->jump, 1);
  }
}

enum class Stage { Header, Pixels };

// The frame that owns the jump buffer: plain C data only, nothing with a destructor.
bool Run(std::span<const unsigned char> data, Stage stage, TPixelLayout layout, TJpegInfo* info, TRgbImage* image,
         char* message, std::size_t messageSize) {
  jpeg_decompress_struct cinfo;
  Failure failure;
  cinfo.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = Fail;
  failure.manager.emit_message = Message;
  failure.message[0] = '\0';
  if (setjmp(failure.jump)) {
    std::snprintf(message, messageSize, "%s", failure.message);
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  failure.progress.progress_monitor = Progress;
  cinfo.progress = &failure.progress;
  if (data.empty()) {
    std::snprintf(failure.message, sizeof failure.message, "no data");
    std::longjmp(failure.jump, 1);
  }
  jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&cinfo, TRUE);
  if (cinfo.image_width > kMaxSide || cinfo.image_height > kMaxSide) {
    std::snprintf(failure.message, sizeof failure.message, "picture of %ux%u is too large", cinfo.image_width,
                  cinfo.image_height);
    std::longjmp(failure.jump, 1);
  }
  if (stage == Stage::Header) {
    info->Width = static_cast<int>(cinfo.image_width);
    info->Height = static_cast<int>(cinfo.image_height);
    info->Components = cinfo.num_components;
    info->BitsPerSample = cinfo.data_precision;
    info->Progressive = cinfo.progressive_mode != 0;
    info->FullChroma = true;
    for (int c = 0; c < cinfo.num_components; ++c)
      if (cinfo.comp_info[c].h_samp_factor != 1 || cinfo.comp_info[c].v_samp_factor != 1) info->FullChroma = false;
    jpeg_destroy_decompress(&cinfo);
    return true;
  }
  // libjpeg-turbo writes the 32-bit layout itself, padding with 0xFF: no second pass over the pixels.
  cinfo.out_color_space = layout == TPixelLayout::Rgb24 ? JCS_RGB
                          : std::endian::native == std::endian::little ? JCS_EXT_BGRX
                                                                        : JCS_EXT_XRGB;
  cinfo.dct_method = JDCT_ISLOW;
  jpeg_start_decompress(&cinfo);
  image->Layout = layout;
  const std::size_t stride = std::size_t{cinfo.output_width} * static_cast<std::size_t>(image->BytesPerPixel());
  image->Width = static_cast<int>(cinfo.output_width);
  image->Height = static_cast<int>(cinfo.output_height);
  image->Pixels.resize(stride * cinfo.output_height);  // at most 8192 * 8192 pixels of 4 bytes: may throw only bad_alloc
  unsigned char* const pixels = image->Pixels.data();
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = pixels + stride * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace

bool DecodeJpeg(std::span<const unsigned char> data, TRgbImage& image, std::string& error, TPixelLayout layout) {
  char message[JMSG_LENGTH_MAX + 64];
  image = TRgbImage{};
  if (Run(data, Stage::Pixels, layout, nullptr, &image, message, sizeof message)) return true;
  image = TRgbImage{};
  error = message;
  return false;
}

bool ReadJpegInfo(std::span<const unsigned char> data, TJpegInfo& info, std::string& error) {
  char message[JMSG_LENGTH_MAX + 64];
  if (Run(data, Stage::Header, TPixelLayout::Rgb24, &info, nullptr, message, sizeof message)) return true;
  error = message;
  return false;
}

bool DecodeJpegPicture(std::span<const unsigned char> jpeg, TRgbImage& image, std::string& error) {
  return DecodeJpeg(jpeg, image, error, TPixelLayout::Xrgb32);
}
