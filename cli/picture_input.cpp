#include "cli/picture_input.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "cli/failure.h"
#include "cli/png_io.h"

namespace cli {

PictureInput read_values(const std::string &path, size_t max_values)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        throw Failure(path + ": " + strerror(errno));
    if (!S_ISREG(st.st_mode))
        throw Failure(path + ": not a file");
    if (st.st_size == 0)
        throw Failure(path + ": the file is empty");
    PictureInput in;
    if (looks_like_png(path)) {
        GreyPicture p = read_grey_png(path, max_values);
        if (p.values.empty())
            throw Failure(path + ": the picture has no pixels");
        in.values = std::move(p.values);
        in.width = p.width;
        in.height = p.height;
        return in;
    }
    if ((uint64_t)st.st_size > max_values)
        throw Failure(path + ": " + std::to_string((long long)st.st_size) +
                      " values; at most " + std::to_string(max_values) +
                      " are sent");
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        throw Failure(path + ": " + strerror(errno));
    in.values.resize((size_t)st.st_size);
    size_t n = fread(in.values.data(), 1, in.values.size(), f);
    bool failed = ferror(f) != 0;
    fclose(f);
    if (failed)
        throw Failure(path + ": reading failed");
    in.values.resize(n);
    if (in.values.empty())
        throw Failure(path + ": the file is empty");
    return in;
}

}  // namespace cli
