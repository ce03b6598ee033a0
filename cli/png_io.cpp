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
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp)
{
}

struct Header {
    png_uint_32 width, height;
    int depth, colour;
};

// Everything that libpng may leave by longjmp runs in here, with no C++
// object that would need destroying on the way out.
bool read_png(FILE *f, Header *h, std::vector<uint8_t> *values,
              size_t max_values, ErrorText *e, bool *too_large, bool *colour)
{
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, e, on_error, on_warning);
    if (!png) {
        snprintf(e->text, sizeof e->text, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    png_bytep *volatile rows = nullptr;  // set after setjmp
    if (!info || setjmp(png_jmpbuf(png))) {
        png_free(png, rows);
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    png_get_IHDR(png, info, &h->width, &h->height, &h->depth, &h->colour,
                 nullptr, nullptr, nullptr);
    if (h->colour != PNG_COLOR_TYPE_GRAY &&
        h->colour != PNG_COLOR_TYPE_GRAY_ALPHA) {
        *colour = true;
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    if ((uint64_t)h->width * h->height > max_values) {
        *too_large = true;
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    if (h->depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (h->depth == 16)
        png_set_strip_16(png);
    if (h->colour & PNG_COLOR_MASK_ALPHA)
        png_set_strip_alpha(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != h->width)
        png_error(png, "unexpected row layout after conversion to 8-bit grey");
    values->resize((size_t)h->width * h->height);
    rows = (png_bytep *)png_malloc(png, sizeof(png_bytep) *
                                            (h->height ? h->height : 1));
    for (png_uint_32 y = 0; y < h->height; y++)
        rows[y] = values->data() + (size_t)y * h->width;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    png_free(png, rows);
    rows = nullptr;
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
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

bool looks_like_png(const std::string &path)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    unsigned char head[8];
    size_t n = fread(head, 1, sizeof head, f);
    fclose(f);
    return n == sizeof head && png_sig_cmp(head, 0, sizeof head) == 0;
}

GreyPicture read_grey_png(const std::string &path, size_t max_values)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        throw Failure(path + ": " + strerror(errno));
    GreyPicture p;
    Header h = Header();
    ErrorText e = ErrorText();
    bool too_large = false, colour = false;
    bool ok = read_png(f, &h, &p.values, max_values, &e, &too_large, &colour);
    fclose(f);
    if (colour)
        throw Failure(path +
                      ": a colour PNG; transmit takes greyscale pictures");
    if (too_large)
        throw Failure(path + ": " + std::to_string(h.width) + " x " +
                      std::to_string(h.height) + " pixels; at most " +
                      std::to_string(max_values) + " values are sent");
    if (!ok)
        throw Failure(path + ": not a PNG libpng reads (" + e.text + ")");
    p.width = h.width;
    p.height = h.height;
    return p;
}

void write_grey_png(int fd, const GreyPicture &picture, const std::string &name)
{
    int copy = dup(fd);
    FILE *f = copy >= 0 ? fdopen(copy, "wb") : nullptr;
    if (!f)
        throw Failure(name + ": " + strerror(errno));
    ErrorText e = ErrorText();
    bool ok = write_png(f, picture, &e);
    bool flushed = fclose(f) == 0;
    if (!ok)
        throw Failure(name + ": writing the PNG failed (" + e.text + ")");
    if (!flushed)
        throw Failure(name + ": writing failed (" + strerror(errno) + ")");
}

}  // namespace cli
