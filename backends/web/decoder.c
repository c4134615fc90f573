// The page's own JPEG decoder, for a browser whose decoder does not give libjpeg-turbo's pixels: a
// WebAssembly module of its own (zorvanka-decoder.wasm), libjpeg-turbo with the accurate integer
// inverse DCT, as the desktop programs decode, loaded only where the page's check finds it needed.
// It has no run-time of its own: an error ends the call through the page's `failed`, which throws.
#include <stddef.h>
#include <stdio.h>  // before jpeglib.h, which needs FILE
#include <stdlib.h>

#include <jpeglib.h>

// Bigger pictures than this, or streams with more scans, are refused as damaged (as the desktop's
// decoder refuses them): the program's own are 417 x 417 with a dozen scans.
#define MAX_SIDE 8192
#define MAX_SCANS 256

// Ends the decoding: the page's function throws, unwinding every frame of this module (what the
// decoding had allocated stays allocated; the page makes a new instance after a failure).
__attribute__((import_module("env"), import_name("failed"), noreturn)) void zv_failed(int code);

static void Fail(j_common_ptr cinfo) { zv_failed(cinfo->err->msg_code); }

// Warnings mean damaged data that libjpeg would paper over with grey: errors too.
static void Message(j_common_ptr cinfo, int level) {
  if (level < 0) Fail(cinfo);
}

static void NoOutput(j_common_ptr cinfo) { (void)cinfo; }
static void NoText(j_common_ptr cinfo, char* buffer) {
  (void)cinfo;
  buffer[0] = '\0';
}
static void NoReset(j_common_ptr cinfo) { cinfo->err->num_warnings = 0; }

// The error manager, in place of libjpeg's own (jerror.c), which prints its messages on stderr and
// would bring the C library's printf and files into the module: the page learns a failure's
// message number, and nothing is printed.
struct jpeg_error_mgr* jpeg_std_error(struct jpeg_error_mgr* errors) {
  *errors = (struct jpeg_error_mgr){0};
  errors->error_exit = Fail;
  errors->emit_message = Message;
  errors->output_message = NoOutput;
  errors->format_message = NoText;
  errors->reset_error_mgr = NoReset;
  return errors;
}

// libjpeg's memory manager asks the environment for a memory limit (JPEGMEM): a page has none.
char* getenv(const char* name) {
  (void)name;
  return NULL;
}

static void Progress(j_common_ptr cinfo) {
  if (((j_decompress_ptr)cinfo)->input_scan_number > MAX_SCANS) zv_failed(-1);
}

// Decodes the `size` bytes at `jpeg` into width x height pixels of R, G, B, A bytes (A 255), in
// memory from malloc that the caller frees; `size_out` receives {width, height}.
__attribute__((export_name("decode"))) unsigned char* decode(const unsigned char* jpeg, unsigned long size, int* size_out) {
  struct jpeg_decompress_struct cinfo;
  struct jpeg_error_mgr errors;
  struct jpeg_progress_mgr progress;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&cinfo);
  progress.progress_monitor = Progress;
  cinfo.progress = &progress;
  jpeg_mem_src(&cinfo, jpeg, size);
  jpeg_read_header(&cinfo, TRUE);
  if (cinfo.image_width > MAX_SIDE || cinfo.image_height > MAX_SIDE) zv_failed(-2);
  cinfo.out_color_space = JCS_EXT_RGBA;
  cinfo.dct_method = JDCT_ISLOW;
  jpeg_start_decompress(&cinfo);
  const size_t stride = (size_t)cinfo.output_width * 4;
  unsigned char* const pixels = malloc(stride * cinfo.output_height);
  if (!pixels) zv_failed(-3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = pixels + stride * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  size_out[0] = (int)cinfo.output_width;
  size_out[1] = (int)cinfo.output_height;
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return pixels;
}

__attribute__((export_name("allocate"))) void* allocate(size_t size) { return malloc(size); }
__attribute__((export_name("release"))) void release(void* p) { free(p); }
