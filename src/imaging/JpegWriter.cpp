// libjpeg reports errors through error_exit, which must not return. We leave it by longjmp back
// to the one function that called into the library; no C++ object with a destructor lives in
// that function's frame between setjmp and longjmp, and sink exceptions are caught inside the
// callbacks and carried across as an exception_ptr, so nothing unwinds through C frames.
#include "imaging/JpegWriter.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "imaging/ImageErrors.h"

namespace pv {

namespace {

constexpr std::size_t kOutputBytes = 64 * 1024;
constexpr int kMaxSide = 65500;  // JPEG_MAX_DIMENSION

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

struct Destination {
  jpeg_destination_mgr base;
  ByteSink* sink;
  std::uint8_t* buffer;
  std::exception_ptr failure;
};

// Rows of one image as red-green-blue, filled a row at a time.
void FillRgbRow(const TBitmap& bitmap, int y, std::uint8_t* out) {
  const std::uint8_t* row = bitmap.ScanLine(y);
  const int w = bitmap.Width();
  if (bitmap.PixelFormat() == TPixelFormat::pf24bit) {
    for (int x = 0; x < w; ++x, row += 3, out += 3) {
      out[0] = row[2];
      out[1] = row[1];
      out[2] = row[0];
    }
    return;
  }
  for (int x = 0; x < w; ++x, out += 3) {
    const TColor c = bitmap.GetPixel(x, y);
    out[0] = static_cast<std::uint8_t>(RedOf(c));
    out[1] = static_cast<std::uint8_t>(GreenOf(c));
    out[2] = static_cast<std::uint8_t>(BlueOf(c));
  }
}

[[noreturn]] void OnError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

void OnMessage(j_common_ptr, int) {}  // warnings and traces are not reported

void InitDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
  dest->base.next_output_byte = dest->buffer;
  dest->base.free_in_buffer = kOutputBytes;
}

// Hands `size` bytes to the sink; on a sink exception leaves through the error path.
void Deliver(j_compress_ptr cinfo, std::size_t size) {
  auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
  try {
    dest->sink->Write(dest->buffer, size);
  } catch (...) {
    dest->failure = std::current_exception();
  }
  if (dest->failure) std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

boolean EmptyOutput(j_compress_ptr cinfo) {
  Deliver(cinfo, kOutputBytes);
  InitDestination(cinfo);
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  Deliver(cinfo, kOutputBytes - cinfo->dest->free_in_buffer);
}

// Everything that touches libjpeg. Returns false with the library's message on failure.
bool Compress(jpeg_compress_struct* cinfo, ErrorManager* err, Destination* dest,
              const TBitmap* bitmap, int quality, std::uint8_t* row) {
  if (setjmp(err->jump) != 0) {
    jpeg_destroy_compress(cinfo);
    return false;
  }
  jpeg_create_compress(cinfo);
  cinfo->dest = &dest->base;
  cinfo->image_width = static_cast<JDIMENSION>(bitmap->Width());
  cinfo->image_height = static_cast<JDIMENSION>(bitmap->Height());
  cinfo->input_components = 3;
  cinfo->in_color_space = JCS_RGB;
  jpeg_set_defaults(cinfo);
  jpeg_set_quality(cinfo, quality, TRUE);
  jpeg_start_compress(cinfo, TRUE);
  JSAMPROW rows[1] = {row};
  while (cinfo->next_scanline < cinfo->image_height) {
    FillRgbRow(*bitmap, static_cast<int>(cinfo->next_scanline), row);
    jpeg_write_scanlines(cinfo, rows, 1);
  }
  jpeg_finish_compress(cinfo);
  jpeg_destroy_compress(cinfo);
  return true;
}

}  // namespace

void WriteJpeg(const TBitmap& bitmap, const JpegOptions& options, ByteSink& sink) {
  const int w = bitmap.Width();
  const int h = bitmap.Height();
  if (bitmap.Empty()) RaiseImageError(TImageError::EmptyImage, "JPEG", SizeText(w, h));
  if (w > kMaxSide || h > kMaxSide) RaiseImageError(TImageError::TooLarge, "JPEG", SizeText(w, h));

  std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 3);
  std::vector<std::uint8_t> buffer(kOutputBytes);
  jpeg_compress_struct cinfo{};
  ErrorManager err{};
  cinfo.err = jpeg_std_error(&err.base);
  err.base.error_exit = OnError;
  err.base.emit_message = OnMessage;
  Destination dest{};
  dest.base.init_destination = InitDestination;
  dest.base.empty_output_buffer = EmptyOutput;
  dest.base.term_destination = TermDestination;
  dest.sink = &sink;
  dest.buffer = buffer.data();

  const int quality = std::clamp(options.quality, 1, 100);
  if (Compress(&cinfo, &err, &dest, &bitmap, quality, row.data())) return;
  if (dest.failure) std::rethrow_exception(dest.failure);
  RaiseImageError(TImageError::Compression, "JPEG", err.message);
}

}  // namespace pv
