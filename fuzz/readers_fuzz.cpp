// The kavix command's readers on any bytes: a recording (WAV, whatever else
// libsndfile takes, raw samples), a picture (PNG or raw values) and the
// start marker's finder.  Refusals are Failure exceptions; nothing else may
// come out, and what is read agrees with itself: a picture has width x
// height values, raw values are the file's bytes, a recording's length is
// what its header declared at the card's rate, a marker lies in the values.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdio.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "cli/driver_host.h"
#include "cli/failure.h"
#include "cli/marker.h"
#include "cli/picture_input.h"
#include "cli/png_io.h"
#include "cli/recording.h"
#include "fuzz/harness.h"

namespace {

enum { MOST_VALUES = 1 << 20, MOST_SAMPLES = 1 << 22 };

// The bytes as a file the readers open by name.
std::string as_file(const std::vector<uint8_t> &bytes)
{
    static int fd = -1;
    if (fd < 0)
        fd = memfd_create("kavix_readers_fuzz", 0);
    if (fd < 0 || ftruncate(fd, 0) != 0 ||
        pwrite(fd, bytes.data(), bytes.size(), 0) != (ssize_t)bytes.size())
        fuzz::fail("cannot write the input to a memory file");
    return "/proc/self/fd/" + std::to_string(fd);
}

void read_recording(FuzzedDataProvider &in)
{
    cli::raw_format raw;
    if (in.ConsumeBool()) {
        static const int rates[] = {8000, 11025, 43200, 44100, 48000, 96000};
        raw.rate = rates[in.ConsumeIntegralInRange<int>(0, 5)];
        raw.channels = in.ConsumeIntegralInRange<int>(1, 3);
    }
    int channel = in.ConsumeIntegralInRange<int>(0, 2);
    double gain = in.ConsumeIntegralInRange<int>(-20, 20);
    std::vector<uint8_t> bytes = in.ConsumeRemainingBytes<uint8_t>();
    std::string path = as_file(bytes);
    try {
        cli::Recording r(path, gain, raw, channel);
        int64_t frames = r.frames();
        int rate = r.file_rate();
        if (rate <= 0 || r.channels() <= 0)
            fuzz::fail("a recording at %d Hz with %d channels", rate,
                       r.channels());
        std::vector<int16_t> out(4096);
        int64_t total = 0;
        for (;;) {
            size_t n = r.read(out.data(), out.size());
            if (n > out.size())
                fuzz::fail("read() gave %zu samples for %zu", n, out.size());
            if (n == 0)
                break;
            total += (int64_t)n;
            if (total > MOST_SAMPLES)
                return;  // long enough: the rest is more of the same
            double done = r.done();
            if (!(done >= -1.0 && done <= 1.0) || std::isnan(done))
                fuzz::fail("done() is %f", done);
        }
        if (r.read(out.data(), out.size()) != 0)
            fuzz::fail("read() gave samples after the end");
        // The declared frames at the card's rate, within the resampler's
        // rounding of a few samples.
        if (frames >= 0) {
            double want = (double)frames * cli::CARD_RATE / rate;
            if (std::fabs((double)total - want) > 4 + cli::CARD_RATE / rate)
                fuzz::fail("%lld frames at %d Hz read as %lld samples",
                           (long long)frames, rate, (long long)total);
        }
    } catch (const cli::Failure &) {
    }
}

void read_picture(FuzzedDataProvider &in)
{
    bool force = in.ConsumeBool();
    size_t most = in.ConsumeIntegralInRange<size_t>(1, MOST_VALUES);
    std::vector<uint8_t> bytes = in.ConsumeRemainingBytes<uint8_t>();
    try {
        cli::PictureInput p = cli::read_values(as_file(bytes), most, force);
        if (p.values.size() > most)
            fuzz::fail("%zu values, at most %zu asked for", p.values.size(),
                       most);
        if (p.width == 0) {
            if (p.height != 0 || p.values != bytes)
                fuzz::fail("raw values are not the file's bytes");
        } else if ((uint64_t)p.width * p.height != p.values.size()) {
            fuzz::fail("a picture of %u x %u with %zu values", p.width,
                       p.height, p.values.size());
        }
    } catch (const cli::Failure &) {
    }
    try {
        cli::GreyPicture g = cli::decode_png(bytes, most, "input");
        if ((uint64_t)g.width * g.height != g.values.size() ||
            g.values.size() > most)
            fuzz::fail("a PNG of %u x %u with %zu values", g.width, g.height,
                       g.values.size());
    } catch (const cli::Failure &) {
    }
}

void find_marker(FuzzedDataProvider &in)
{
    static const uint32_t rates[] = {2, 10, 30, 100, 1200, 4800, 6553};
    uint32_t rate = rates[in.ConsumeIntegralInRange<int>(0, 6)];
    std::vector<uint8_t> values = in.ConsumeRemainingBytes<uint8_t>();
    if (in.ConsumeBool() || values.empty()) {
        // A marker in front of the values, as a transmission sends it.
        std::vector<uint8_t> m = cli::start_marker(rate);
        values.insert(values.begin(), m.begin(), m.end());
    }
    cli::marker_match m = cli::find_picture_start(values, rate);
    long size = (long)values.size();
    if (m.start < -1 || m.start > size || m.at < -1 || m.at > size ||
        std::isnan(m.strength))
        fuzz::fail("marker at %ld (edge %ld, strength %f) in %ld values",
                   m.start, m.at, m.strength, size);
    if (m.start >= 0 && m.strength < cli::LEAST_MARKER_STRENGTH)
        fuzz::fail("a marker accepted at strength %f", m.strength);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    switch (in.ConsumeIntegralInRange<int>(0, 2)) {
    case 0:
        read_recording(in);
        break;
    case 1:
        read_picture(in);
        break;
    case 2:
        find_marker(in);
        break;
    }
    return 0;
}
