/*
 * Loads the whole input into memory and decides from its content, not its name, whether it is a
 * PNG or raw values. read_values fetches the first bytes through read_up_to, lets is_png choose
 * the size limit for the rest, then either has decode_png turn the bytes into grey levels or, once
 * looks_like finds no other format, hands them on unchanged. Both calls of read_up_to append to
 * the same vector, so nothing read for the check is lost, even from a pipe.
 */
#include "cli/picture_input.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/failure.h"
#include "cli/png_io.h"

namespace cli {
namespace {

enum : size_t { MOST_PNG_BYTES = (size_t)1 << 30 };

// Reads until the end or until more than `most` bytes have come.
void read_up_to(int fd, std::vector<uint8_t> *bytes, size_t most,
                const std::string &name)
{
    uint8_t piece[65536];
    // A vector of exactly `most` bytes is read on, because only another read tells the end from an
    // excess. The overshoot stays within one piece, and the caller detects it by the size.
    while (bytes->size() <= most) {
        ssize_t n = read(fd, piece, sizeof piece);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw Failure(name + ": reading failed (" + strerror(errno) + ")");
        if (n == 0)
            return;
        bytes->insert(bytes->end(), piece, piece + n);
    }
}

bool starts_with(const std::vector<uint8_t> &b, size_t at, const char *text)
{
    size_t n = strlen(text);
    // The length is compared first, so that memcmp stays inside a short input.
    return b.size() >= at + n && memcmp(b.data() + at, text, n) == 0;
}

// What raw values look like when they are in fact another format that
// transmit might be given by mistake; nullptr when nothing.  A BMP counts
// only when its header holds the file's length, as "BM" alone is two
// ordinary values.
const char *looks_like(const std::vector<uint8_t> &b)
{
    if (b.size() >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff)
        return "a JPEG picture";
    if (starts_with(b, 0, "GIF87a") || starts_with(b, 0, "GIF89a"))
        return "a GIF picture";
    // The length is stored low byte first: 36 10 00 00 (hex) is 0x1036, 4150 bytes. The cast keeps
    // a high byte of 0x80 or more from overflowing int.
    if (starts_with(b, 0, "BM") && b.size() >= 6 &&
        (b[2] | b[3] << 8 | b[4] << 16 | (uint32_t)b[5] << 24) == b.size())
        return "a BMP picture";
    if (starts_with(b, 0, "RIFF"))
        return starts_with(b, 8, "WAVE") ? "a WAV recording" : "a RIFF file";
    if (starts_with(b, 0, "fLaC"))
        return "a FLAC recording";
    if (starts_with(b, 0, "OggS"))
        return "an OGG file";
    return nullptr;
}

}  // namespace

PictureInput read_values(const std::string &path, size_t max_values, bool force)
{
    const std::string name = path == "-" ? "standard input" : path;
    int fd = STDIN_FILENO;
    if (path != "-") {
        struct stat st;
        if (stat(path.c_str(), &st) != 0)
            throw Failure(path + ": " + strerror(errno));
        // A folder could be opened for reading and would fail only at the first read, so it is
        // refused here with a clearer message.
        if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode) &&
            !S_ISCHR(st.st_mode))
            throw Failure(path + ": not a file");
        fd = open(path.c_str(), O_RDONLY);
        if (fd < 0)
            throw Failure(path + ": " + strerror(errno));
    }
    std::vector<uint8_t> bytes;
    try {
        // Reads at least 9 bytes unless the input ends before, enough for the 8-byte PNG signature
        // even when a pipe delivers a few bytes at a time.
        read_up_to(fd, &bytes, 8, name);
        read_up_to(fd, &bytes, is_png(bytes) ? MOST_PNG_BYTES : max_values,
                   name);
    } catch (const Failure &) {
        // Standard input was not opened here, so it is left open.
        if (fd != STDIN_FILENO)
            close(fd);
        throw;
    }
    if (fd != STDIN_FILENO)
        close(fd);
    if (bytes.empty())
        throw Failure(
            name + (path == "-" ? ": nothing arrived" : ": the file is empty"));
    PictureInput in;
    if (is_png(bytes)) {
        // Above the limit the reading stopped early, so the bytes may be a truncated PNG and are
        // not decoded.
        if (bytes.size() > MOST_PNG_BYTES)
            throw Failure(name + ": a PNG of more than 1 GiB");
        GreyPicture p = decode_png(bytes, max_values, name);
        if (p.values.empty())
            throw Failure(name + ": the picture has no pixels");
        in.values = std::move(p.values);
        in.width = p.width;
        in.height = p.height;
        return in;
    }
    if (bytes.size() > max_values)
        throw Failure(name + ": more than " + std::to_string(max_values) +
                      " values; at most that many are sent");
    const char *other = looks_like(bytes);
    if (other && !force)
        throw Failure(name + ": looks like " + std::string(other) +
                      ", not raw values (transmit takes PNG pictures and raw "
                      "values; --force sends its bytes as values)");
    in.values = std::move(bytes);
    return in;
}

}  // namespace cli
