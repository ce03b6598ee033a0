// The Linux build's twin of CALIB.COM: the same lines from the same
// calibrate(), for the DOS-against-Linux comparison.
#include <stdio.h>
#include <stdlib.h>

#include "config/calib.h"
#include "config/settings.h"

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    int16_t sixteen = (int16_t)atoi(argv[1]);
    corfactor = (int16_t)atoi(argv[2]);
    calibrate(sixteen);
    printf("realsamplerate %ld\nAddPhase %ld\n", (long)realsamplerate,
           (long)AddPhase);
    static int16_t outsignal[360];
    sine_from_steps(outsignal);
    for (int k = 0; k < 360; k++)
        printf("outsignal %d %d\n", k, outsignal[k]);
    return 0;
}
