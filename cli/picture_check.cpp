// kavix_picture: the demo's and the round-trip tests' picture tool.
//   kavix_picture test OUT.png
//       the test picture that HOST.COM sends, drawn with pixels 0-255
//       (value v as v * 255 / 63, which transmit --scale turns back to v)
//   kavix_picture bars OUT.png [--colour]
//       eight wide grey bars, the round-trip tests' picture; with --colour
//       the same bars tinted red and blue at the grey bars' luminance
//   kavix_picture strip OUT.png N
//       one line of N values: the bars' eight levels, N / 8 values each, in
//       an order that puts each next to one far from it; for the rates
//       whose values last longer than a block
//   kavix_picture spread IN.png OUT.raw LINE
//       the picture's pixels as raw values (one a byte) in lines of LINE
//       values, which may be fractional: row r starts at the value nearest
//       r * LINE, the gap behind it filled with its last pixel, as a sender
//       whose line is not a whole number of values spreads a picture
//   kavix_picture compare SENT.png RECEIVED.png MODE [--radius N]
//                         [--limits MEAN LARGEST] [--mean MEAN]
//       how far the received picture is from the one sent, in the picture
//       values 0-63 that were sent, over all of it and over its flat parts
//       (pixels with N alike on each side, 3 unless given).  MODE fm, fm2
//       or am says how a received value (0-255) maps back to them
//       (cli/levels.h); picture: the received PNG holds picture levels
//       (receive --picture), v * 255 / 63.  With limits
//       the exit code is 1 when the mean or the largest error on the flat
//       parts exceeds them; --mean limits the mean over the whole picture,
//       which is what shows a picture found a pixel early or late.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include <png.h>

#include "cli/failure.h"
#include "cli/levels.h"
#include "cli/output_file.h"
#include "cli/png_io.h"
#include "cli/test_picture.h"

namespace {

uint8_t sent_value(uint8_t pixel)
{
    return (uint8_t)((pixel * 63 + 127) / 255);  // as transmit --scale
}

int draw_test(const std::string &path)
{
    cli::GreyPicture p;
    p.width = TEST_PICTURE_WIDTH;
    p.height = TEST_PICTURE_HEIGHT;
    for (uint32_t y = 0; y < p.height; y++)
        for (uint32_t x = 0; x < p.width; x++)
            p.values.push_back(
                (uint8_t)((test_picture_value(x, y) * 255 + 31) / 63));
    cli::OutputFile out(path);
    cli::write_grey_png(out.fd(), p, path);
    out.commit();
    return 0;
}

struct Limits {
    uint32_t radius = 3;
    double flat_mean = -1, flat_largest = -1;  // negative: none
    double mean = -1;  // over the whole picture; negative: none
};

// sRGB levels 0..1 to linear light and back.
double linear(double c)
{
    return c <= 0.04045 ? c / 12.92 : pow((c + 0.055) / 1.055, 2.4);
}

uint8_t encoded(double l)
{
    double c = l <= 0.0031308 ? l * 12.92 : 1.055 * pow(l, 1 / 2.4) - 0.055;
    return (uint8_t)lrint(std::max(0.0, std::min(1.0, c)) * 255);
}

// A grey level as a colour of the same luminance (0.2126 R + 0.7152 G +
// 0.0722 B in linear light): half of the room there is taken from green and
// given to red, or to blue.
void tint(uint8_t grey, bool red, uint8_t *rgb)
{
    const double y = linear(grey / 255.0);
    const double other = red ? 0.2126 : 0.0722;
    double room = std::min(1 - y, y * 0.7152 / other) / 2;
    double r = y, g = y - room * other / 0.7152, b = y;
    (red ? r : b) += room;
    rgb[0] = encoded(r);
    rgb[1] = encoded(g);
    rgb[2] = encoded(b);
}

// Eight grey bars of 32 pixels, values 0, 9, ... 63, rising on even lines
// and falling on odd ones, 16 lines: wide enough for every demodulator's
// window at 4800 values a second.
int draw_bars(const std::string &path, bool colour)
{
    cli::GreyPicture p;
    p.width = 256;
    p.height = 16;
    for (uint32_t y = 0; y < p.height; y++)
        for (uint32_t x = 0; x < p.width; x++) {
            uint32_t bar = y % 2 ? 7 - x / 32 : x / 32;
            p.values.push_back((uint8_t)((bar * 9 * 255 + 31) / 63));
        }
    cli::OutputFile out(path);
    if (!colour) {
        cli::write_grey_png(out.fd(), p, path);
    } else {
        std::vector<uint8_t> rgb(p.values.size() * 3);
        for (size_t k = 0; k < p.values.size(); k++)
            tint(p.values[k], (k % p.width) / 32 % 2 == 0, &rgb[k * 3]);
        png_image image;
        memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        image.width = p.width;
        image.height = p.height;
        image.format = PNG_FORMAT_RGB;
        FILE *f = fdopen(dup(out.fd()), "wb");
        bool ok =
            f && png_image_write_to_stdio(&image, f, 0, rgb.data(), 0, nullptr);
        if (!f || fclose(f) != 0 || !ok)
            throw cli::Failure(path + ": writing the PNG failed");
    }
    out.commit();
    return 0;
}

int draw_strip(const std::string &path, uint32_t n)
{
    cli::GreyPicture p;
    p.width = n;
    p.height = 1;
    // The bars' levels, each next to one far from it.
    static const uint8_t levels[8] = {0, 63, 9, 54, 18, 45, 27, 36};
    for (uint32_t x = 0; x < n; x++)
        p.values.push_back((uint8_t)((levels[x * 8 / n] * 255 + 31) / 63));
    cli::OutputFile out(path);
    cli::write_grey_png(out.fd(), p, path);
    out.commit();
    return 0;
}

int spread(const std::string &in_path, const std::string &out_path,
           const char *line_text)
{
    char *end = nullptr;
    double line = strtod(line_text, &end);
    cli::GreyPicture picture = cli::read_grey_png(in_path, 1u << 24);
    if (*end || !(line >= picture.width && line < 2.0 * picture.width))
        throw cli::Failure(std::string("spread: a line of ") + line_text +
                           " values cannot hold " +
                           std::to_string(picture.width) + " pixels");
    std::string values;
    for (uint32_t y = 0; y < picture.height; y++) {
        const uint8_t *row = picture.values.data() + (size_t)y * picture.width;
        values.append((const char *)row, picture.width);
        values.resize((size_t)llround((y + 1) * line),
                      (char)row[picture.width - 1]);
    }
    cli::OutputFile out(out_path);
    if (write(out.fd(), values.data(), values.size()) != (ssize_t)values.size())
        throw cli::Failure(out_path + ": writing failed");
    out.commit();
    return 0;
}

int compare(const std::string &sent_path, const std::string &got_path,
            const std::string &mode, const Limits &limits)
{
    if (!cli::known_receive_mode(mode) && mode != "picture")
        throw cli::Failure("mode " + mode + ": fm, fm2, am or picture");
    cli::GreyPicture sent = cli::read_grey_png(sent_path, 1u << 24);
    cli::GreyPicture got = cli::read_grey_png(got_path, 1u << 24);
    if (sent.width != got.width)
        throw cli::Failure(got_path + ": " + std::to_string(got.width) +
                           " values a line, " + sent_path + " has " +
                           std::to_string(sent.width));
    if (got.height < sent.height)
        throw cli::Failure(got_path + ": " + std::to_string(got.height) +
                           " lines, fewer than the " +
                           std::to_string(sent.height) + " sent");
    double sum = 0, largest = 0, flat_sum = 0, flat_largest = 0;
    uint32_t at_x = 0, at_y = 0, flat_count = 0;
    const uint32_t w = sent.width, r = limits.radius;
    for (uint32_t y = 0; y < sent.height; y++) {
        for (uint32_t x = 0; x < w; x++) {
            double v = sent_value(sent.values[(size_t)y * w + x]);
            uint8_t g = got.values[(size_t)y * w + x];
            double e = fabs((mode == "picture" ? g * 63 / 255.0
                                               : cli::sent_value_of(g, mode)) -
                            v);
            sum += e;
            if (e > largest) {
                largest = e;
                at_x = x;
                at_y = y;
            }
            // Flat: the same value for `radius` pixels on each side, so that
            // the demodulator's window does not reach across a change.
            bool flat = x >= r && x + r < w;
            for (uint32_t k = x - r; flat && k <= x + r; k++)
                flat = sent_value(sent.values[(size_t)y * w + k]) == v;
            if (flat) {
                flat_count++;
                flat_sum += e;
                flat_largest = std::max(flat_largest, e);
            }
        }
    }
    double mean = sum / ((double)w * sent.height);
    double flat_mean = flat_count ? flat_sum / flat_count : 0;
    printf("level error in values 0-63: mean %.2f, largest %.2f (at x %u, "
           "line %u); on flat parts (%u of %u pixels, %u on each side "
           "alike) mean %.2f, largest %.2f\n",
           mean, largest, at_x, at_y, flat_count, w * sent.height, r, flat_mean,
           flat_largest);
    if (limits.flat_mean >= 0 &&
        (flat_count == 0 || flat_mean > limits.flat_mean ||
         flat_largest > limits.flat_largest)) {
        printf("beyond the limits on flat parts: mean %.2f, largest %.2f\n",
               limits.flat_mean, limits.flat_largest);
        return 1;
    }
    if (limits.mean >= 0 && mean > limits.mean) {
        printf("beyond the limit of the mean: %.2f\n", limits.mean);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    try {
        if (argc == 3 && strcmp(argv[1], "test") == 0)
            return draw_test(argv[2]);
        if (argc == 3 && strcmp(argv[1], "bars") == 0)
            return draw_bars(argv[2], false);
        if (argc == 4 && strcmp(argv[1], "bars") == 0 &&
            strcmp(argv[3], "--colour") == 0)
            return draw_bars(argv[2], true);
        if (argc == 4 && strcmp(argv[1], "strip") == 0 && atoi(argv[3]) > 0)
            return draw_strip(argv[2], (uint32_t)atoi(argv[3]));
        if (argc == 5 && strcmp(argv[1], "spread") == 0)
            return spread(argv[2], argv[3], argv[4]);
        if (argc >= 5 && strcmp(argv[1], "compare") == 0) {
            Limits limits;
            int k = 5;
            for (; k < argc; k++) {
                if (strcmp(argv[k], "--radius") == 0 && k + 1 < argc) {
                    limits.radius = (uint32_t)atoi(argv[++k]);
                    if (limits.radius > 1000)
                        break;
                } else if (strcmp(argv[k], "--mean") == 0 && k + 1 < argc) {
                    limits.mean = atof(argv[++k]);
                } else if (strcmp(argv[k], "--limits") == 0 && k + 2 < argc) {
                    limits.flat_mean = atof(argv[++k]);
                    limits.flat_largest = atof(argv[++k]);
                } else {
                    break;
                }
            }
            if (k == argc)
                return compare(argv[2], argv[3], argv[4], limits);
        }
    } catch (const cli::Failure &e) {
        fprintf(stderr, "kavix_picture: %s\n", e.what());
        return 2;
    }
    fprintf(stderr, "usage: kavix_picture test OUT.png\n"
                    "       kavix_picture bars OUT.png [--colour]\n"
                    "       kavix_picture strip OUT.png N\n"
                    "       kavix_picture spread IN.png OUT.raw LINE\n"
                    "       kavix_picture compare SENT.png RECEIVED.png "
                    "fm|fm2|am|picture "
                    "[--radius N] [--limits MEAN LARGEST] [--mean MEAN]\n");
    return 2;
}
