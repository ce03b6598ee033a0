// receive: a recording at the card's input, the driver receiving, and the
// values that GET_PIXEL hands the host written out.
#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "cli/driver_host.h"
#include "cli/failure.h"
#include "cli/levels.h"
#include "cli/marker.h"
#include "cli/output_file.h"
#include "cli/png_io.h"
#include "cli/progress.h"
#include "cli/recording.h"
#include "cli/verbs.h"

namespace cli {
namespace {

int16_t receive_mode(const std::string &mode)
{
    if (mode == "am")
        return 0;
    if (mode == "fm")
        return 1;
    return -2;  // fm2: FM with the second value table
}

void write_all(int fd, const uint8_t *bytes, size_t n, const std::string &name)
{
    while (n > 0) {
        ssize_t w = write(fd, bytes, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            throw Failure(name + ": writing failed (" + strerror(errno) + ")");
        bytes += w;
        n -= (size_t)w;
    }
}

void check_options(const ReceiveOptions &o)
{
    if (o.values_out.empty() && o.png_out.empty())
        throw usage_error("nothing to write: give -o for the values, --png "
                          "for a picture, or both");
    if (o.line != 0 && o.line < 1)
        throw usage_error("--line: at least one value per line is needed");
    if (!o.png_out.empty() && o.line == 0)
        throw usage_error("--png needs --line, the number of values per line");
    if (o.lines != 0 && o.line == 0)
        throw usage_error(
            "--lines needs --line, the number of values per line");
    if (o.picture && o.png_out.empty())
        throw usage_error("--picture needs --png, the picture to write");
    if (o.values_out == "-" && o.png_out == "-")
        throw usage_error("-o and --png cannot both go to standard output");
    refuse_same_output(o.values_out, o.png_out, "-o and --png");
}

// Where each demodulator reads best, from bench/level-sweep (the bars'
// mean error on flat parts, values 0-63, against the recording's peak):
//  - the quadrature reading (16-bit FM) is best at a peak of -30 dBFS
//    (0.9), within 2.3 from -32 to -28; it collapses below -33 (4.7, then
//    12.9 at -36) and posterises near full scale (13.4 at 0 dBFS, the
//    picture lost when clipped); FM's constant envelope makes its RMS 3 dB
//    below its peak, a measure that a click does not move (taken over the
//    tenths of a second that hold the signal, not the silences);
//  - the zero crossings (8-bit FM) read best loud: 0.65 from -0.8 to -9,
//    1.0 at -20, 2.4 at -30;
//  - AM reads the carrier's amplitude, so its level is the picture's: the
//    peak is brought to where transmit plays value 63 (26584, -1.8 dBFS),
//    which the start marker holds for 0.1 s.
struct level_target {
    bool by_peak;
    double db;
    // FM: the RMS at the card (after the gain) that reads within 2.5 values
    // of the bars, from the same measurement (a peak 3 dB above).
    double lowest, highest;
};

level_target best_level(const ReceiveOptions &o)
{
    if (o.mode == "am")
        return {true, 20 * log10(26584.0 / 32767), 0, 0};
    if (o.card == 16)
        return {false, -33, -35, -29};
    return {false, -6, -33, 0};
}

const double AUTO_SECONDS = 10;  // what a stream's level is measured on

// The recording's level at full scale 1: a first pass through a file; a
// stream's first seconds, read ahead into `recording`.
level_stats measure_level(const ReceiveOptions &o, const raw_format &raw,
                          Recording &recording)
{
    if (recording.stream())
        return recording.read_ahead((size_t)(AUTO_SECONDS * CARD_RATE));
    Recording probe(o.input, 0, raw, o.channel);
    level_stats stats;
    std::vector<float> piece(BLOCK * 16);
    size_t n;
    while ((n = probe.read_float(piece.data(), piece.size())) > 0)
        stats.add(piece.data(), n);
    return stats;
}

}  // namespace

int receive(const ReceiveOptions &o)
{
    check_options(o);
    raw_format raw;
    raw.rate = o.raw_rate;
    raw.channels = o.channels;
    Recording recording(o.input, o.gain_db, raw, o.channel);
    const std::string source = o.input == "-" ? "standard input" : o.input;
    // Warnings wait for the end: a run that fails prints its error alone.
    std::vector<std::string> warnings;
    if (recording.file_rate() < 2 * 2300 + (o.mode == "am" ? 200 : 0))
        warnings.push_back(
            "a recording at " + std::to_string(recording.file_rate()) +
            " Hz carries tones up to " +
            std::to_string(recording.file_rate() / 2) + " Hz, short of the " +
            (o.mode == "am" ? "2400 Hz AM carrier" : "FM tones' 1500-2300 Hz") +
            ": the values cannot be right");
    double gain_db = o.gain_db;
    bool silent = false;
    if (o.gain_auto) {
        level_stats measured = measure_level(o, raw, recording);
        level_target best = best_level(o);
        double now =
            best.by_peak ? measured.peak_db() : measured.signal_rms_db();
        silent = !isfinite(now);
        gain_db = silent ? 0 : best.db - now;
        gain_db = std::max(-60.0, std::min(60.0, gain_db));
        gain_db = round(gain_db * 10) / 10 + 0.0;  // no -0.0
        recording.set_gain(gain_db);
        if (silent)
            warnings.push_back("-g auto: the recording is silent; no gain "
                               "applied");
    }
    // A picture taller than libpng writes is refused before the reception
    // when the recording's length shows it (the values come at the rate
    // asked for, a block's worth more at most).
    if (!o.png_out.empty() && recording.frames() > 0) {
        uint64_t values = (uint64_t)((double)recording.frames() /
                                     recording.file_rate() * o.rate);
        uint64_t rows = (uint64_t)((double)values / o.line);
        if (o.lines != 0 && o.lines < rows)
            rows = o.lines;
        if (rows > TALLEST_PICTURE)
            throw Failure("--png: " + std::to_string(rows) + " lines of " +
                          std::to_string((uint32_t)o.line) +
                          " values, more than libpng's " +
                          std::to_string(TALLEST_PICTURE) +
                          "; keep fewer with --lines or make them longer");
    }
    std::unique_ptr<OutputFile> values_file, png_file;
    if (!o.values_out.empty())
        values_file.reset(new OutputFile(o.values_out, o.input));
    if (!o.png_out.empty())
        png_file.reset(new OutputFile(o.png_out, o.input));

    DriverSetup setup;
    setup.sixteen = o.card == 16;
    setup.correction =
        o.correction_given ? o.correction : exact_correction(setup.sixteen);
    DriverHost host(setup);

    host.set_receive_mode(receive_mode(o.mode));
    uint16_t rate = host.start_receiving((uint16_t)o.rate);
    if (rate != o.rate)
        throw Failure("the driver answered rate " + std::to_string(rate) +
                      " to " + std::to_string(o.rate));

    // The host polls GET_PIXEL after every block: a block brings at most
    // 174 values, far fewer than the queue's 599.
    std::vector<uint8_t> values;
    auto fetch = [&] {
        uint8_t v;
        while (host.get_value(&v))
            values.push_back(v);
    };
    Progress progress("receiving");
    double heard = 0;
    uint64_t fed = 0;  // samples of the recording played into the card
    // The card's input: one block of the recording at a time, placed at the
    // clock samples it is heard at, silence outside it.
    std::vector<int16_t> block(BLOCK);
    for (;;) {
        size_t count = recording.read(block.data(), BLOCK);
        if (count == 0)
            break;
        host.set_input_samples(host.now(), block.data(), count);
        host.run(count);
        fed += count;
        fetch();
        heard += (double)count / CARD_RATE;
        progress.show(recording.done(), heard);
    }
    // The block in which the recording ended is completed with silence, so
    // that its last samples are demodulated too; a recording that ended
    // with a block gets none.
    host.set_input_samples(host.now(), nullptr, 0);
    host.run((BLOCK - fed % BLOCK) % BLOCK);
    fetch();
    progress.finish();
    const level_stats &level = recording.heard();
    // A clipped recording: FM's tones come as square waves, AM's carrier
    // at a level that is no longer the picture's.
    if (level.clipped_share() >= 0.001) {
        char share[32];
        snprintf(share, sizeof share, "%.1f", level.clipped_share() * 100);
        warnings.push_back(
            share +
            std::string(" % of the recording's samples are at full scale: it "
                        "is clipped, "
                        "and clipped parts read wrong; record it less loud"));
    }
    // A level given by hand that the FM reading does not read right at.
    level_target best = best_level(o);
    const double at_card = level.signal_rms_db() + gain_db;
    if (!o.gain_auto && o.mode != "am" && isfinite(at_card) &&
        (at_card < best.lowest || at_card > best.highest)) {
        char why[200];
        snprintf(why, sizeof why,
                 "the signal's RMS at the card, %.1f dBFS, lies outside "
                 "the %s reading's %.0f to %.0f dBFS; -g %.1f (or -g auto) "
                 "puts it inside",
                 at_card, o.card == 16 ? "quadrature" : "zero-crossing",
                 best.lowest, best.highest,
                 round((best.db - level.signal_rms_db()) * 10) / 10 + 0.0);
        warnings.push_back(why);
    }
    host.go_idle();
    host.remove();

    size_t first = 0;
    marker_match marker;
    if (o.marker) {
        marker = find_picture_start(values, o.rate);
        if (marker.start < 0 && marker.at < 0)
            throw Failure(source + ": no start marker found (" +
                          std::to_string(values.size()) +
                          " values received, too few to hold one)");
        if (marker.start < 0)
            throw Failure(source +
                          ": no start marker found (the strongest "
                          "match, at value " +
                          std::to_string(marker.at) + ", has strength " +
                          std::to_string((int)lround(marker.strength)) +
                          "; a marker needs " +
                          std::to_string((int)LEAST_MARKER_STRENGTH) + ")");
        first = (size_t)marker.start;
    }
    if (o.skip > values.size() - first)
        throw Failure(source + ": " + std::to_string(values.size() - first) +
                      " values received" +
                      (o.marker ? " after the marker" : "") +
                      ", fewer than --skip " + std::to_string(o.skip));
    first += (size_t)o.skip;
    // Row r starts at the value nearest r * line, so that a line that is not
    // a whole number of values does not slant; each row holds the whole
    // values of a line.
    const uint32_t width = (uint32_t)o.line;
    auto row_start = [&](uint64_t r) { return (size_t)llround(r * o.line); };
    size_t count = values.size() - first;
    if (o.lines != 0 && row_start(o.lines) < count)
        count = row_start(o.lines);
    if (o.line != 0 && count < width)
        throw Failure(source + ": " + std::to_string(count) +
                      " values received, fewer than one line of " +
                      std::to_string(width));

    if (values_file)
        write_all(values_file->fd(), values.data() + first, count,
                  o.values_out);
    GreyPicture picture;
    size_t left_over = 0;     // values behind the last whole row
    bool beyond_png = false;  // whole rows were left out for libpng's limit
    if (png_file) {
        picture.width = width;
        // Rows as far as the values reach, and no more than libpng writes.
        uint32_t rows = 0;
        while ((o.lines == 0 || rows < o.lines) && rows < TALLEST_PICTURE &&
               row_start(rows) + width <= count)
            rows++;
        picture.height = rows;
        picture.values.reserve((size_t)width * rows);
        for (uint32_t r = 0; r < rows; r++) {
            const uint8_t *row = values.data() + first + row_start(r);
            picture.values.insert(picture.values.end(), row, row + width);
        }
        left_over = count > row_start(rows) ? count - row_start(rows) : 0;
        beyond_png = rows == TALLEST_PICTURE && left_over >= width;
        if (o.picture)
            for (uint8_t &v : picture.values)
                v = picture_level(v, o.mode);
        write_grey_png(png_file->fd(), picture, o.png_out);
        if (beyond_png && !o.quiet)
            fprintf(stderr,
                    "kavix receive: warning: the picture keeps its first %u "
                    "lines, as many as libpng writes; -o keeps all values\n",
                    (unsigned)TALLEST_PICTURE);
    }
    if (values_file)
        values_file->commit();
    if (png_file)
        png_file->commit();

    if (!o.quiet)
        for (const std::string &w : warnings)
            fprintf(stderr, "kavix receive: warning: %s\n", w.c_str());
    // The report goes to standard error when standard output is data.
    FILE *report = o.quiet                                   ? nullptr
                   : o.values_out == "-" || o.png_out == "-" ? stderr
                                                             : stdout;
    if (!report)
        return 0;
    fprintf(report,
            "received %zu values (%s, %d-bit card, %u values per second) "
            "from %.3f s of %s",
            count, o.mode.c_str(), o.card, o.rate, recording.seconds(),
            source.c_str());
    if (o.marker)
        fprintf(report,
                ", the marker's edge at value %ld (strength %.0f of 255)",
                marker.at, marker.strength);
    if (o.marker || o.skip)
        fprintf(report, ", the picture starting at value %zu", first);
    fprintf(report, "\n");
    fprintf(report, "level: peak %.1f dBFS, RMS %.1f dBFS, %.2f %% clipped",
            level.peak_db(), level.rms_db(), level.clipped_share() * 100);
    if (o.gain_auto && !silent)
        fprintf(report,
                "; -g auto applied a gain of %.1f dB (-g %.1f gives "
                "the same)",
                gain_db, gain_db);
    fprintf(report, "\n");
    if (values_file)
        fprintf(report, "values: %s\n",
                o.values_out == "-" ? "standard output" : o.values_out.c_str());
    if (png_file) {
        fprintf(report, "picture: %s, %u x %u%s",
                o.png_out == "-" ? "standard output" : o.png_out.c_str(),
                picture.width, picture.height,
                o.picture ? " in picture levels" : "");
        if (beyond_png)
            fprintf(report,
                    " (the last %zu values, beyond libpng's %u lines, are "
                    "not in it)",
                    left_over, (unsigned)TALLEST_PICTURE);
        else if (left_over)
            fprintf(report,
                    " (the last %zu values, less than a line, are not in it)",
                    left_over);
        fprintf(report, "\n");
    }
    return 0;
}

}  // namespace cli
