/*
 * PNG writing and reading through libpng. Each call owns one FILE through a unique_ptr and one
 * libpng struct pair, which it destroys on every return path. An error inside libpng jumps back to
 * the setjmp point. There the structs are freed, and the function returns false with a message,
 * while the unique_ptr still closes the file.
 */
#include "Png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>

namespace imagekit {

namespace {

// This deleter lets unique_ptr close the file on every return, including returns after libpng
// jumps back to setjmp.
struct FileCloser {
  void operator()(FILE* f) const {
    if (f) fclose(f);
  }
};
using File = std::unique_ptr<FILE, FileCloser>;

// The error argument is optional: a null pointer drops the message.
void setError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

}  // namespace

bool writePng(const std::string& path, int width, int height, int channels,
              const std::vector<uint8_t>& pixels, std::string* error) {
  if (width <= 0 || height <= 0 || (channels != 3 && channels != 4)) {
    setError(error, "bad image size or channel count for " + path);
    return false;
  }
  // For example, width 512 with 3 channels is 1536 bytes per row, and pixels must hold exactly
  // rowBytes*height bytes.
  const size_t rowBytes = static_cast<size_t>(width) * channels;
  if (pixels.size() != rowBytes * static_cast<size_t>(height)) {
    setError(error, "pixel count does not match the size of " + path);
    return false;
  }
  File file(fopen(path.c_str(), "wb"));
  if (!file) {
    setError(error, "cannot open " + path + " for writing");
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    setError(error, "libpng could not start");
    return false;
  }
  // setjmp returns 0 here and nonzero when a later libpng call in this function reports an error.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    setError(error, "libpng failed while writing " + path);
    return false;
  }
  png_init_io(png, file.get());
  // Fixed compression settings, with only the header written before the rows and no extra chunks
  // at the end, so the same pixels give the same file.
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, width, height, 8, channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    // The const_cast only satisfies the parameter type of png_write_row.
    png_write_row(png, const_cast<png_bytep>(pixels.data() + rowBytes * y));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // fflush surfaces a stdio write error before the deleter's fclose, whose result is not checked.
  if (fflush(file.get()) != 0) {
    setError(error, "cannot finish writing " + path);
    return false;
  }
  return true;
}

bool readPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba,
             std::string* error) {
  File file(fopen(path.c_str(), "rb"));
  if (!file) {
    setError(error, "cannot open " + path);
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_read_struct(&png, &info, nullptr);
    setError(error, "libpng could not start");
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    setError(error, "cannot decode " + path);
    return false;
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info);
  const png_uint_32 h = png_get_image_height(png, info);
  const int colorType = png_get_color_type(png, info);
  // Only 8-bit truecolour is accepted; palette, grey and 16-bit files are refused rather than
  // converted.
  if (png_get_bit_depth(png, info) != 8 ||
      (colorType != PNG_COLOR_TYPE_RGB && colorType != PNG_COLOR_TYPE_RGBA)) {
    png_destroy_read_struct(&png, &info, nullptr);
    setError(error, path + " is not an 8-bit RGB or RGBA picture");
    return false;
  }
  // An RGB file gets a 0xff filler after each pixel, so every row comes out 4 bytes per pixel.
  // png_read_update_info must follow this call for the transform to apply.
  if (colorType == PNG_COLOR_TYPE_RGB) png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  // The buffer is w*h*4 bytes, with row y starting at byte y*w*4.
  rgba.assign(static_cast<size_t>(w) * h * 4, 0);
  for (png_uint_32 y = 0; y < h; ++y) {
    png_read_row(png, rgba.data() + static_cast<size_t>(y) * w * 4, nullptr);
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace imagekit
