/*
 * Converts between PNG files and 8-bit grey pixels through two libpng interfaces. Reading takes
 * the simplified one: read_grey_png loads the file and decode_png decodes it from memory. Writing
 * takes the classic one: write_grey_png wraps a copy of the descriptor in a FILE for write_png,
 * which reports failure by its result and an ErrorText, and throws the Failure only after the
 * stream is closed.
 */
#include "cli/png_io.h"

#include <errno.h>
#include <setjmp.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <png.h>

#include "cli/failure.h"

namespace cli {
namespace {

// libpng reports errors by longjmp; the message is kept here and turned
// into a Failure once the longjmp has left libpng.
struct ErrorText {
    char text[256];
};

void on_error(png_structp png, png_const_charp message)
{
    ErrorText *e = (ErrorText *)png_get_error_ptr(png);
    snprintf(e->text, sizeof e->text, "%s", message);
    // libpng requires that an error handler does not return; this jumps to the setjmp in
    // write_png.
    png_longjmp(png, 1);
}

// Without a handler of its own, libpng would print warnings on standard error.
void on_warning(png_structp, png_const_charp)
{
}

bool write_png(FILE *f, const GreyPicture &p, ErrorText *e)
{
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, e, on_error, on_warning);
    if (!png) {
        snprintf(e->text, sizeof e->text, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // setjmp gives 0 at first; an error in a later libpng call comes back here with another value,
    // so one branch frees both structures. The function holds no object whose destructor the jump
    // would skip.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, p.width, p.height, 8, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (png_uint_32 y = 0; y < p.height; y++)
        png_write_row(png,
                      (png_const_bytep)p.values.data() + (size_t)y * p.width);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool is_png(const std::vector<uint8_t> &bytes)
{
    return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

GreyPicture decode_png(const std::vector<uint8_t> &bytes, size_t max_values,
                       const std::string &name)
{
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        throw Failure(name + ": not a PNG libpng reads (" + image.message +
                      ")");
    GreyPicture p;
    p.width = image.width;
    p.height = image.height;
    // Checked from the header alone, before the pixels are allocated. The product needs 64 bits:
    // 65536 x 65536 would be 0 in 32.
    if ((uint64_t)p.width * p.height > max_values) {
        png_image_free(&image);
        throw Failure(name + ": " + std::to_string(p.width) + " x " +
                      std::to_string(p.height) + " pixels; at most " +
                      std::to_string(max_values) + " values are sent");
    }
    // A format without alpha makes libpng compose transparent pixels onto the background passed to
    // png_image_finish_read.
    image.format = PNG_FORMAT_GRAY;
    image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    png_color white = {255, 255, 255};
    p.values.resize(PNG_IMAGE_SIZE(image));
    bool ok =
        png_image_finish_read(&image, &white, p.values.data(), 0, nullptr) != 0;
    std::string message = image.message;
    png_image_free(&image);
    if (!ok)
        throw Failure(name + ": not a PNG libpng reads (" + message + ")");
    return p;
}

GreyPicture read_grey_png(const std::string &path, size_t max_values)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        throw Failure(path + ": " + strerror(errno));
    std::vector<uint8_t> bytes;
    uint8_t piece[65536];
    size_t n;
    while ((n = fread(piece, 1, sizeof piece, f)) > 0)
        bytes.insert(bytes.end(), piece, piece + n);
    // fread gives 0 both at the end and on an error; only ferror, asked before fclose, tells them
    // apart.
    bool failed = ferror(f) != 0;
    fclose(f);
    if (failed)
        throw Failure(path + ": reading failed");
    return decode_png(bytes, max_values, path);
}

void write_grey_png(int fd, const GreyPicture &picture, const std::string &name)
{
    // fclose below closes the descriptor under the FILE, so it gets a duplicate and the caller's
    // own stays open.
    int copy = dup(fd);
    FILE *f = copy >= 0 ? fdopen(copy, "wb") : nullptr;
    if (!f)
        throw Failure(name + ": " + strerror(errno));
    ErrorText e = ErrorText();
    bool ok = write_png(f, picture, &e);
    // The last buffered bytes are written only here, so a full disk may show up first in this
    // result.
    bool flushed = fclose(f) == 0;
    if (!ok)
        throw Failure(name + ": writing the PNG failed (" + e.text + ")");
    if (!flushed)
        throw Failure(name + ": writing failed (" + strerror(errno) + ")");
}

}  // namespace cli
