// transmit: values handed to the driver through PUT_PIXEL as fast as it
// takes them, and what the card played written as audio.
#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <memory>

#include <vector>

#include "cli/driver_host.h"
#include "cli/failure.h"
#include "cli/marker.h"
#include "cli/output_file.h"
#include "cli/picture_input.h"
#include "cli/progress.h"
#include "cli/resampler.h"
#include "cli/verbs.h"
#include "cli/wav_writer.h"

namespace cli {
namespace {

enum {
    QUEUE_HOLDS = 599,  // values queued when PUT_PIXEL reports it full
    // After the last value the host goes on feeding this one: AM sends
    // nothing while 300 or fewer values are queued and 16-bit FM replays
    // its last block while the queue is empty, so the queue must not run
    // low before the picture has gone out.  AM: silence, FM: 1500 Hz.
    TAIL_VALUE = 0,
};
const uint64_t RF64_ABOVE = (uint64_t)7 << 29;  // 3.5 GiB

// When the keying line changed, in samples of the output.
struct KeyingLog {
    bool state = false;
    std::vector<std::pair<bool, uint64_t>> changes;
    void look(const DriverHost &host, uint64_t first_sample)
    {
        bool k = host.keyed();
        if (k != state)
            changes.push_back({k, host.now() - first_sample});
        state = k;
    }
};

void check_options(const TransmitOptions &o)
{
    bool fixed_pace = o.mode == "am" || o.card == 8;
    if (fixed_pace && o.rate != FIXED_TX_RATE)
        throw usage_error("AM and 8-bit FM transmit at 4800 values per "
                          "second; --rate " +
                          std::to_string(o.rate) +
                          " is only possible with FM on the 16-bit card");
}

// The name of the file that `receive` would write beside `output`.
std::string beside(const std::string &output, const char *ending)
{
    if (output == "-")
        return std::string("received") + ending;
    size_t slash = output.rfind('/');
    size_t dot = output.rfind('.');
    std::string stem = dot != std::string::npos &&
                               (slash == std::string::npos || dot > slash + 1)
                           ? output.substr(0, dot)
                           : output;
    return stem + "-received" + ending;
}

// The receive command that reads the transmission back into what was sent.
std::string receive_command(const TransmitOptions &o, const PictureInput &in,
                            bool scaled)
{
    std::string c = "kavix receive " + o.output;
    if (o.raw_out)
        c += " --raw-rate " + std::to_string(o.out_rate ? o.out_rate : 43200);
    if (o.mode == "am")
        c += " -m am";
    // The card's width chooses the demodulator, and the correction the rate
    // the values were paced at: the reading needs both as sent.
    if (o.card == 8)
        c += " -b 8";
    if (o.correction_given)
        c += " -c " + std::to_string(o.correction);
    if (o.rate != 4800)
        c += " -r " + std::to_string(o.rate);
    if (o.marker)
        c += " --marker";
    if (in.width == 0)
        return c + " -o " + beside(o.output, ".raw");
    c += " --line " + std::to_string(in.width) + " --lines " +
         std::to_string(in.height);
    if (scaled)
        c += " --picture";
    return c + " --png " + beside(o.output, ".png");
}

// The card's output to the file as it is played, resampled on the way when
// another rate is asked for.
class played_writer {
public:
    played_writer(int fd, bool sixteen, audio_format format,
                  const std::string &name, int rate)
        : file_(fd, sixteen, format, name, rate)
    {
        if (rate != (int)CARD_RATE)
            resampler_.reset(new resampler(CARD_RATE, rate));
    }
    void write(const std::vector<int16_t> &samples)
    {
        if (!resampler_) {
            file_.write(samples.data(), samples.size());
            return;
        }
        in_.assign(samples.begin(), samples.end());
        convert(in_.data(), in_.size());
    }
    void finish()
    {
        if (resampler_)
            convert(nullptr, 0);
        file_.finish();
    }
    uint64_t written() const { return file_.written(); }

private:
    // Through the resampler into the file; in == nullptr: what it still
    // holds.
    void convert(const float *in, size_t n)
    {
        out_.resize(n + 4096);
        for (;;) {
            size_t used = 0;
            size_t got =
                resampler_->process(in, n, &used, out_.data(), out_.size());
            samples_.resize(got);
            for (size_t k = 0; k < got; k++)
                samples_[k] = (int16_t)lrintf(
                    std::max(-32768.0f, std::min(32767.0f, out_[k])));
            file_.write(samples_.data(), got);
            if (in) {
                in += used;
                n -= used;
                if (n == 0 && got < out_.size())
                    return;
            } else if (got == 0) {
                return;
            }
        }
    }

    card_audio_writer file_;
    std::unique_ptr<resampler> resampler_;
    std::vector<float> in_, out_;
    std::vector<int16_t> samples_;
};

}  // namespace

int transmit(const TransmitOptions &o)
{
    check_options(o);
    PictureInput in = read_values(o.input, MOST_TX_VALUES, o.force);
    const bool scaled = in.width ? !o.no_scale : o.scale_given;
    // The marker, then the values, scaled where they stand: the values are
    // held once.
    std::vector<uint8_t> marker;
    if (o.marker)
        marker = start_marker(o.rate);
    size_t above = 0;  // values beyond the 6-bit tones of FM
    for (uint8_t &v : in.values) {
        if (scaled)
            v = (uint8_t)((v * 63 + 127) / 255);
        above += v > 63;
    }
    auto value_at = [&](size_t k) {
        return k < marker.size() ? marker[k] : in.values[k - marker.size()];
    };
    OutputFile out(o.output, o.input);
    // A WAV header is completed at the end: a pipe gets AU.  A WAV that
    // may pass 4 GiB is RF64 (the length is known to within the rate
    // correction, far less than the margin).
    const size_t total = marker.size() + in.values.size();
    const uint64_t bytes = ((uint64_t)total + QUEUE_HOLDS) *
                           (o.out_rate ? o.out_rate : CARD_RATE) / o.rate *
                           (o.card == 16 ? 2 : 1);
    audio_format format = o.raw_out ? audio_format::raw
                          : out.standard_output() || out.pipe()
                              ? audio_format::au
                          : bytes > RF64_ABOVE ? audio_format::rf64
                                               : audio_format::wav;
    const std::string name =
        out.standard_output() ? "standard output" : o.output;

    DriverSetup setup;
    setup.sixteen = o.card == 16;
    setup.correction =
        o.correction_given ? o.correction : exact_correction(setup.sixteen);
    setup.am_transmit = o.mode == "am";
    DriverHost host(setup);
    const int out_rate = o.out_rate ? o.out_rate : (int)CARD_RATE;
    played_writer audio(out.fd(), setup.sixteen, format, name, out_rate);
    // What the card plays goes to the file block by block.
    std::vector<int16_t> piece;
    auto write_played = [&] {
        host.take_played(&piece);
        audio.write(piece);
    };

    host.take_played(&piece);  // nothing of it is the transmission
    uint16_t rate = host.start_transmitting((uint16_t)o.rate);
    if (rate != o.rate)
        throw Failure("the driver answered rate " + std::to_string(rate) +
                      " to " + std::to_string(o.rate));
    // Output sample 0 is the first the card played after the start.
    uint64_t first_sample = host.now() - host.played_count();
    KeyingLog keying;
    keying.look(host, first_sample);

    // Fill the queue until PUT_PIXEL refuses a value; the queue then holds
    // 599, so the driver has taken all that were accepted but those.
    size_t accepted = 0;
    Progress progress("transmitting");
    for (;;) {
        while (host.put_value(accepted < total ? value_at(accepted)
                                               : (uint8_t)TAIL_VALUE))
            accepted++;
        size_t taken = accepted > QUEUE_HOLDS ? accepted - QUEUE_HOLDS : 0;
        if (taken >= total)
            break;
        host.run(BLOCK);
        keying.look(host, first_sample);
        write_played();
        progress.show((double)taken / total,
                      (double)(host.now() - first_sample) / CARD_RATE);
    }
    progress.finish();
    // The last value went into the block just refilled; it plays after the
    // block playing now, for its share of the value rate (16-bit FM paces
    // at the host's rate, AM and 8-bit FM at 4800): at 2 values a second
    // for 15 blocks.
    const uint32_t paced = setup.sixteen && !setup.am_transmit ? rate : 4800;
    host.run(2 * BLOCK + (CARD_RATE + paced - 1) / paced);
    keying.look(host, first_sample);
    host.go_idle();
    keying.look(host, first_sample);
    write_played();
    host.remove();
    audio.finish();
    out.commit();
    if (o.quiet)
        return 0;

    // The report goes to standard error when standard output is the audio.
    FILE *report = out.standard_output() ? stderr : stdout;
    double seconds = (double)audio.written() / out_rate;
    fprintf(report,
            "transmitted %zu values (%s, %d-bit card, %u values per second",
            total, o.mode.c_str(), o.card, o.rate);
    if (o.marker)
        fprintf(report, ", %zu of them the start marker",
                total - in.values.size());
    if (in.width)
        fprintf(report, ", a %u x %u picture", in.width, in.height);
    fprintf(report, ") into %s: %.3f s at %d samples per second\n",
            name.c_str(), seconds, out_rate);
    fprintf(report, "keying line:");
    for (auto &c : keying.changes)
        fprintf(report, " %s at %.3f s", c.first ? "on" : "off",
                (double)c.second / CARD_RATE);
    if (keying.changes.empty())
        fprintf(report, " never on");
    fprintf(report, "\n");
    fflush(report);
    if (above && o.mode == "fm" && in.width)
        fprintf(stderr,
                "kavix transmit: warning: %zu pixels above 63 went out as "
                "tones above the picture's 1500-2316 Hz (without --no-scale "
                "pixels 0-255 become values 0-63)\n",
                above);
    fprintf(stderr, "to read it back: %s\n",
            receive_command(o, in, scaled).c_str());
    return 0;
}

}  // namespace cli
