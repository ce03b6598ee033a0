// kavix_tones: measures the tones in captured audio without the driver's
// demodulators.  Reads raw signed 16-bit little-endian stereo (DOSBox's disk
// audio), takes the left channel, cuts it into 10 ms frames, measures each
// frame's frequency from the positions of its zero crossings (interpolated
// between samples) and joins neighbouring frames of the same frequency into
// segments.
//
//   kavix_tones FILE RATE            prints the segments
//   kavix_tones FILE RATE f1 f2 ...  checks that tones f1, f2, ... (Hz)
//                                    follow each other in this order, each
//                                    within 1 %, for 100 ms at least; f@p
//                                    also wants the peak p within 2 %
// Frames join a segment when frequency (2 %) and peak (5 %) agree.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

namespace {

struct Segment {
    double start;  // seconds
    double length;
    double freq;  // Hz, mean over the segment's frames
    double peak;  // largest sample magnitude, mean over the frames
};

double frame_peak(const std::vector<double> &x, size_t from, size_t n)
{
    double p = 0;
    for (size_t k = from; k < from + n; k++)
        p = fabs(x[k]) > p ? fabs(x[k]) : p;
    return p;
}

// Frequency of one frame: half the number of crossings between the first
// and the last crossing, over the time between them.  0 for silence.
double frame_frequency(const std::vector<double> &x, size_t from, size_t n,
                       double rate)
{
    double energy = 0;
    for (size_t k = from; k < from + n; k++)
        energy += x[k] * x[k];
    if (sqrt(energy / n) < 300)
        return 0;
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t k = from + 1; k < from + n; k++) {
        if ((x[k - 1] < 0) != (x[k] < 0)) {
            double t = (k - 1) + x[k - 1] / (x[k - 1] - x[k]);
            if (first < 0)
                first = t;
            last = t;
            crossings++;
        }
    }
    if (crossings < 3)
        return 0;
    return (crossings - 1) / 2.0 / ((last - first) / rate);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: kavix_tones FILE RATE [f1 f2 ...]\n");
        return 2;
    }
    FILE *f = fopen(argv[1], "rb");
    if (!f) {
        perror(argv[1]);
        return 2;
    }
    double rate = atof(argv[2]);
    std::vector<double> x;
    short frame[2];
    while (fread(frame, sizeof frame, 1, f) == 1)
        x.push_back(frame[0]);
    fclose(f);

    size_t n = (size_t)(rate / 100);  // 10 ms
    std::vector<Segment> segs;
    for (size_t from = 0; from + n <= x.size(); from += n) {
        double fr = frame_frequency(x, from, n, rate);
        double pk = fr > 0 ? frame_peak(x, from, n) : 0;
        double t = from / rate;
        if (!segs.empty() && fr > 0 && segs.back().freq > 0 &&
            fabs(fr - segs.back().freq) < 0.02 * segs.back().freq &&
            fabs(pk - segs.back().peak) < 0.05 * segs.back().peak) {
            Segment &s = segs.back();
            double frames = s.length / 0.01;
            s.freq = (s.freq * frames + fr) / (frames + 1);
            s.peak = (s.peak * frames + pk) / (frames + 1);
            s.length += 0.01;
        } else if (!segs.empty() && fr == 0 && segs.back().freq == 0) {
            segs.back().length += 0.01;
        } else {
            segs.push_back({t, 0.01, fr, pk});
        }
    }
    // Only segments of 100 ms or more count; the frames where one tone
    // turns into the next are shorter.
    std::vector<Segment> tones;
    for (const Segment &s : segs)
        if (s.length >= 0.0999)
            tones.push_back(s);
    for (const Segment &s : tones)
        printf("%8.3f s %7.3f s %9.1f Hz peak %7.0f\n", s.start, s.length,
               s.freq, s.peak);

    if (argc == 3)
        return 0;
    // The expected tones, in order, among the sounding segments.
    size_t at = 0;
    int failed = 0;
    for (int k = 3; k < argc; k++) {
        char *rest;
        double want = strtod(argv[k], &rest);
        double want_peak = *rest == '@' ? atof(rest + 1) : -1;
        while (at < tones.size() && tones[at].freq == 0)
            at++;
        if (at < tones.size() && fabs(tones[at].freq - want) <= 0.01 * want &&
            (want_peak < 0 ||
             fabs(tones[at].peak - want_peak) <= 0.02 * want_peak)) {
            printf("tone %s: found %.1f Hz peak %.0f at %.3f s for %.3f s\n",
                   argv[k], tones[at].freq, tones[at].peak, tones[at].start,
                   tones[at].length);
            at++;
        } else {
            printf("tone %s: MISSING (next segment %s)\n", argv[k],
                   at < tones.size() ? "differs" : "none");
            failed = 1;
        }
    }
    printf(failed ? "tones: FAIL\n" : "tones: PASS\n");
    return failed;
}
