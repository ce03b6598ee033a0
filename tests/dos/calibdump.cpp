// CALIB.COM use16bit corfactor: the calibrated rate, the AM carrier step and
// the sine table as the DOS build computes them (the same calibrate() as the
// driver's), one number a line, for comparison with the Linux build's; then
// the precision the start-up left the x87 at, which DOSBox's FPU does not
// apply but a real one does.
#include "config/calib.h"
#include "config/settings.h"
#include "platform/platform.h"

// Set here instead of by the options.
int16_t corfactor;

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    int16_t sixteen = (int16_t)pc_strtol(argv[1], 0, 10);
    corfactor = (int16_t)pc_strtol(argv[2], 0, 10);
    calibrate(sixteen);
    pc_printf("realsamplerate %ld\nAddPhase %ld\n", (long)realsamplerate,
              (long)AddPhase);
    static int16_t outsignal[360];
    sine_from_steps(outsignal);
    for (int k = 0; k < 360; k++)
        pc_printf("outsignal %d %d\n", k, outsignal[k]);
    uint16_t cw;
    asm volatile("fnstcw %0" : "=m"(cw));
    static const char *const precision[4] = {"single", "reserved", "double",
                                             "extended"};
    pc_printf("x87 precision %s\n", precision[(cw >> 8) & 3]);
    return 0;
}
