// kavix: the KAVIX driver on recordings.  The driver runs in the simulated
// PC exactly as on DOS and this program is its host: receive turns a
// recording into picture values, transmit turns values into the audio the
// card plays.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <CLI/CLI.hpp>

#include "cli/failure.h"
#include "cli/verbs.h"

namespace {

const char VERSION[] = "kavix 1.0";

const char RECEIVE_HELP[] =
    "Plays a recording into the simulated card's input (mixed to mono, or "
    "one channel with --channel, and resampled to 43200 Hz) while KAVIX "
    "receives, and writes the values that "
    "GET_PIXEL hands the host.";

const char TRANSMIT_HELP[] =
    "Hands the values of a PNG picture (as grey levels, row by row) or of a "
    "raw file (one byte a value) to KAVIX through PUT_PIXEL and writes what "
    "the simulated card plays, mono at 43200 Hz (or resampled with "
    "--out-rate).";

const char CORRECTION_HELP[] =
    "the driver's -c correction of the card's rate, tenths of Hz (default: "
    "-104 for the 16-bit card, -1882 for the 8-bit one, which make the "
    "driver's rate exactly the 43200 Hz the simulated card runs at; 0 is the "
    "driver's own calibration for real cards)";

// Both verbs share this option. CLI11 keeps a reference to *card and writes to it during the
// parse, so the caller's struct has to outlive that. The value already in *card becomes the
// default the help shows, so it must be set before the call.
void add_card(CLI::App *verb, int *card)
{
    verb->add_option("-b,--card", *card,
                     "16: DSP 4.05 with 16-bit transfers; 8: DSP 3.02 with "
                     "8-bit transfers")
        ->check(CLI::IsMember({8, 16}))
        ->capture_default_str();
}

// --channel: 0 for the mix, else the channel's number from 1.
int channel_number(const std::string &name)
{
    if (name == "mix")
        return 0;
    if (name == "left")
        return 1;
    if (name == "right")
        return 2;
    // The upper limit of 256 matches what --channels accepts. Whether the recording really has
    // that many channels is not known at this point.
    char *end = nullptr;
    // strtol leaves end at the first character it could not use, so "2x" stops at the x and is
    // refused. An empty name would leave end at the terminator and look complete, hence its own
    // test. A number too big for long comes back as LONG_MAX or LONG_MIN, which the range test
    // refuses.
    long n = strtol(name.c_str(), &end, 10);
    if (name.empty() || *end || n < 1 || n > 256)
        throw cli::usage_error("--channel: mix, left, right or a channel "
                               "number from 1 to 256 is needed, not '" +
                               name.substr(0, 40) + "'");
    return (int)n;
}

}  // namespace

// Runs in three steps: declare both verbs with their options, parse, then settle what a single
// option check cannot decide and hand the filled struct to cli::receive or cli::transmit, whose
// result is the exit code. Errors in the command line give 2, failures during the work 1.
int main(int argc, char **argv)
{
    CLI::App app("kavix: the KAVIX Sound Blaster driver on recordings, run in "
                 "a simulated PC through its host interface.");
    app.name("kavix");
    app.set_version_flag("--version", VERSION);
    // Exactly one verb must be given. The code after the parse relies on this: when receive was
    // not parsed, it takes transmit for granted.
    app.require_subcommand(1);
    app.footer("Run 'kavix VERB --help' for the options of a verb.");

    // The options below are bound to these fields by reference, so rx and the local strings have
    // to stay in scope until the parse is over. Fields whose option is absent keep the struct's
    // initial values.
    cli::ReceiveOptions rx;
    CLI::App *receive = app.add_subcommand("receive", RECEIVE_HELP);
    receive->footer(
        "Example: kavix receive capture.wav --marker --rate 1200 --line 128 "
        "--picture --png picture.png");
    receive
        ->add_option("recording", rx.input,
                     "WAV, FLAC, OGG, AU, ... (anything libsndfile reads); - "
                     "for standard input (WAV, AU, OGG, or raw with "
                     "--raw-rate; not FLAC)")
        ->required();
    receive
        ->add_option("--raw-rate", rx.raw_rate,
                     "the recording is headerless signed 16-bit "
                     "little-endian samples at this rate")
        ->check(CLI::Range(1, 1000000));
    receive
        ->add_option("--channels", rx.channels,
                     "channels of the headerless recording, interleaved")
        ->check(CLI::Range(1, 256))
        ->capture_default_str();
    receive->add_option("-o,--output", rx.values_out,
                        "the values as raw bytes, one a value (- for "
                        "standard output)");
    receive->add_option(
        "--png", rx.png_out,
        "the values as a greyscale PNG, one a pixel (needs --line; - for "
        "standard output)");
    receive->add_flag("--picture", rx.picture,
                      "the PNG in picture levels: the values mapped back "
                      "through the mode's tables to 0-255");
    // The bounds are doubles so that fractional lengths are accepted. This check alone does not
    // guarantee a finite number, which is why rx.line is tested again after the parse.
    receive
        ->add_option("-l,--line", rx.line,
                     "values per line of the picture; may be fractional "
                     "(535.71): each row starts at the nearest value, so a "
                     "line that is not a whole number of values does not "
                     "slant")
        ->check(CLI::Range(1.0, (double)cli::LONGEST_LINE));
    receive->add_option("--lines", rx.lines, "keep at most this many lines")
        ->check(CLI::Range(1u, 4000000000u));
    receive->add_option("--skip", rx.skip,
                        "drop this many values before the first row (after "
                        "the marker with --marker)");
    // Kept as text because the option takes words as well as numbers; channel_number() turns it
    // into rx.channel once the parse has succeeded.
    std::string channel = "mix";
    receive
        ->add_option("--channel", channel,
                     "the channel heard: mix (the mean of all), left, right, "
                     "or a number from 1 (left)")
        ->capture_default_str();
    receive
        ->add_option("-m,--mode", rx.mode,
                     "am, fm, or fm2 (FM with the second value table: "
                     "levels 3, 7, ... 247 for the 6-bit tones 1500-2300 Hz)")
        ->check(CLI::IsMember({"am", "fm", "fm2"}))
        ->capture_default_str();
    // Range deduces its type from its arguments; the casts give it two plain unsigned numbers
    // instead of enumerators.
    receive->add_option("-r,--rate", rx.rate, "values per second")
        ->check(CLI::Range((unsigned)cli::RX_LOWEST_RATE,
                           (unsigned)cli::RX_HIGHEST_RATE))
        ->capture_default_str();
    add_card(receive, &rx.card);
    // No default is captured for the help here, because it depends on the card chosen;
    // CORRECTION_HELP names both values instead. Whether the option was given is recorded
    // separately after the parse.
    receive->add_option("-c,--correction", rx.correction, CORRECTION_HELP)
        ->check(CLI::Range(-32768, 32767));
    // Stays empty when --gain is absent, which is how the code after the parse knows to choose a
    // default from the mode and the card. Text rather than a number, since "auto" is also
    // accepted.
    std::string gain;
    receive->add_option(
        "-g,--gain", gain,
        "input level in dB from -60 to 60 (0: full scale of the recording is "
        "full scale of the card, no change), or auto: the gain that brings "
        "the recording to the level the mode's demodulator reads best at, "
        "measured on a file beforehand, on a stream over its first 10 "
        "seconds, and printed for reuse (default: auto for FM on the 16-bit "
        "card, whose reading holds only near one level; 0 otherwise)");
    receive->add_flag("--marker", rx.marker,
                      "start the values at the picture behind the start "
                      "marker (as transmit --marker sends it)");
    receive->add_flag("-q,--quiet", rx.quiet, "no summary");

    // Bound to its options by reference in the same way as rx. Both verbs are always declared, but
    // only the struct of the verb given is passed on.
    cli::TransmitOptions tx;
    CLI::App *transmit = app.add_subcommand("transmit", TRANSMIT_HELP);
    transmit->footer("Example: kavix transmit picture.png --marker --rate 1200 "
                     "-o picture.wav");
    transmit
        ->add_option("values", tx.input,
                     "a PNG (any: colour is sent as grey levels) or raw "
                     "values, one a byte; - for standard input")
        ->required();
    transmit
        ->add_option("-o,--output", tx.output,
                     "the WAV file to write (RF64 past 4 GiB); - for "
                     "standard output, as Sun AU, as is a FIFO")
        ->required();
    transmit->add_flag("--raw-out", tx.raw_out,
                       "headerless signed 16-bit little-endian samples "
                       "instead of WAV or AU");
    transmit
        ->add_option("-m,--mode", tx.mode,
                     "fm (values 0-63: 1500-2316 Hz) or am (a 2400 Hz "
                     "carrier, amplitude by value)")
        ->check(CLI::IsMember({"am", "fm"}))
        ->capture_default_str();
    transmit
        ->add_option("-r,--rate", tx.rate,
                     "values per second (AM and 8-bit FM: always 4800)")
        ->check(CLI::Range((unsigned)cli::TX_LOWEST_RATE,
                           (unsigned)cli::TX_HIGHEST_RATE))
        ->capture_default_str();
    add_card(transmit, &tx.card);
    transmit->add_option("-c,--correction", tx.correction, CORRECTION_HELP)
        ->check(CLI::Range(-32768, 32767));
    // The length follows the value rate through marker_run() in cli/marker_format.h: at 1200
    // values a second each of the two runs is 120 values long, and no run is shorter than 8
    // values.
    transmit->add_flag("--marker", tx.marker,
                       "send the start marker in front: 0.1 s at value 63, "
                       "0.1 s at value 0");
    // This and --no-scale fill separate fields, so that giving both can be noticed after the
    // parse, and giving neither can leave the choice to the kind of input.
    transmit->add_flag("--scale", tx.scale_given,
                       "scale pixels 0-255 to the picture values 0-63 (the "
                       "default for a PNG; raw values only with it)");
    transmit->add_flag("--no-scale", tx.no_scale,
                       "send a PNG's pixel values as they stand");
    transmit->add_flag("--force", tx.force,
                       "send raw values that look like a JPEG, GIF, BMP, "
                       "WAV, FLAC or OGG file");
    transmit
        ->add_option("--out-rate", tx.out_rate,
                     "resample the card's 43200 Hz output to this rate, for "
                     "programs that want 44100 or 48000 Hz")
        ->check(CLI::IsMember({44100, 48000}));
    transmit->add_flag("-q,--quiet", tx.quiet, "no summary, no warnings");

    // CLI11 would call an unknown verb a missing one.
    if (argc > 1 && argv[1][0] != '-' && strcmp(argv[1], "receive") != 0 &&
        strcmp(argv[1], "transmit") != 0) {
        // Only the first argument is examined, and one that starts with a dash is left to CLI11,
        // so --help and --version still work without a verb. The precision in the format cuts a
        // long argument to 40 characters.
        fprintf(stderr,
                "kavix: unknown verb '%.40s' (receive or transmit; see kavix "
                "--help)\n",
                argv[1]);
        return 2;
    }
    try {
        // CLI11 reports requests for help and the version as exceptions derived from ParseError.
        // Their handlers have to come before the general one, or asking for help would be printed
        // as an error and return 2. app.exit() prints the requested text and returns the exit
        // code.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp &e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion &e) {
        return app.exit(e);
    } catch (const CLI::ParseError &e) {
        // A verb counts as parsed as soon as CLI11 has started on it, so this names the verb even
        // when one of its options failed. It stays empty if the error came before either verb was
        // reached.
        const char *verb = receive->parsed()    ? " receive"
                           : transmit->parsed() ? " transmit"
                                                : "";
        fprintf(stderr, "kavix%s: %s\n", verb, e.what());
        return 2;
    }
    // The value alone cannot tell whether the option was used: -c 0 is a valid request for the
    // driver's own calibration and must not be mistaken for an absent option. The counts are
    // filled by the parse, so this has to follow it.
    rx.correction_given = receive->count("--correction") > 0;
    tx.correction_given = transmit->count("--correction") > 0;
    try {
        if (receive->parsed()) {
            // CLI11's range check lets NaN through: it compares false.
            if (!isfinite(rx.line))
                throw cli::usage_error(
                    "--line: a number of values from 1 to 1000000 is needed");
            // Throws usage_error for a bad name, which the handler below turns into exit code 2.
            rx.channel = channel_number(channel);
            // The quadrature reading of 16-bit FM is right only within a
            // few dB of one level: it gets there unless told otherwise.
            if (gain.empty())
                gain = rx.mode != "am" && rx.card == 16 ? "auto" : "0";
            // A default of "0" chosen just above goes through the same number parsing as a typed
            // one. For example, fm2 on card 16 becomes auto, while am, or any mode on card 8,
            // becomes 0 dB.
            rx.gain_auto = gain == "auto";
            if (!rx.gain_auto) {
                char *end = nullptr;
                // The whole text must be a number: "6dB" leaves end at the d and is refused. Words
                // strtod understands, such as "inf", get past that test but fail the range.
                rx.gain_db = strtod(gain.c_str(), &end);
                // NaN compares false with both ends of the range.
                if (gain.empty() || *end || !(rx.gain_db >= -60) ||
                    !(rx.gain_db <= 60))
                    throw cli::usage_error(
                        "--gain: auto or a number of dB from -60 to 60 is "
                        "needed, not '" +
                        gain.substr(0, 40) + "'");
            }
            // Counted rather than compared, because rx.channels holds a default even when the
            // option is absent. A raw_rate of 0 can only mean that --raw-rate was not given, since
            // its own check starts at 1.
            if (receive->count("--channels") && rx.raw_rate == 0)
                throw cli::usage_error("--channels needs --raw-rate, the rate "
                                       "of the headerless recording");
            return cli::receive(rx);
        }
        // Tested here because each flag is valid by itself and only the pair is contradictory.
        if (tx.scale_given && tx.no_scale)
            throw cli::usage_error("--scale and --no-scale exclude each other");
        return cli::transmit(tx);
    } catch (const cli::usage_error &e) {
        // usage_error derives from Failure, so its handler must stand first; otherwise a wrong
        // command line would return 1 instead of 2.
        fprintf(stderr, "kavix %s: %s\n",
                receive->parsed() ? "receive" : "transmit", e.what());
        return 2;
    } catch (const cli::Failure &e) {
        fprintf(stderr, "kavix %s: %s\n",
                receive->parsed() ? "receive" : "transmit", e.what());
        return 1;
    } catch (const std::bad_alloc &) {
        // std::bad_alloc is not a Failure and needs its own handler. The message is fixed text, so
        // no string has to be built when memory has run out.
        fprintf(stderr, "kavix: out of memory\n");
        return 1;
    }
}
