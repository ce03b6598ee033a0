// The calibrated card rate, the AM carrier step and the sine table.
#include "tests/signal/fixture.h"

#include <math.h>

// Pins the rate and carrier step that calibration derives from transfer width and correction, and
// the sine table.
typedef Signal Calibration;

TEST_F(Calibration, RateAndCarrierStepFollowWidthAndCorrection)
{
    // Rates are in tenths of a Hz: 432104 - 105 = 431999. The steps equal 3600000 divided by the
    // whole part of rate / 24000, truncated: 431999 gives 17 and 211764, 432000 gives 18 and
    // 200000. Neighbouring cases sit on either side of such a jump.
    struct Case {
        int16_t sixteen, correction;
        int32_t rate, step;
    } cases[] = {
        {1, 0, 432104, 200000},      {0, 0, 433882, 200000},
        {1, -104, 432000, 200000},   {1, -105, 431999, 211764},
        {1, 23895, 455999, 200000},  {1, 23896, 456000, 189473},
        {1, -24104, 408000, 211764}, {1, -24105, 407999, 225000},
        {1, 32767, 464871, 189473},  {1, -32768, 399336, 225000},
        {0, -1882, 432000, 200000},  {0, -1883, 431999, 211764},
        {0, 22117, 455999, 200000},  {0, 22118, 456000, 189473},
        {0, -25882, 408000, 211764}, {0, -25883, 407999, 225000},
    };
    for (const auto &c : cases) {
        calibrated(c.sixteen, c.correction);
        EXPECT_EQ(realsamplerate, c.rate) << c.sixteen << " " << c.correction;
        EXPECT_EQ(AddPhase, c.step) << c.sixteen << " " << c.correction;
    }
}

TEST_F(Calibration, SineTableIsTheTruncatedDoubleProduct)
{
    // In doubles, 3000 * sin(30 degrees) falls just under 1500 and truncates to 1499, while 210
    // degrees lands just past -1500 and stays -1500.
    struct Case {
        int k;
        int16_t value;
    } cases[] = {
        {0, 0},       {1, 52},      {30, 1499},   {45, 2121},
        {90, 3000},   {150, 1499},  {179, 52},    {180, 0},
        {210, -1500}, {270, -3000}, {330, -1500}, {359, -52},
    };
    for (const auto &c : cases)
        EXPECT_EQ(outsignal[c.k], c.value) << c.k;
    // Truncation, not rounding, everywhere: 89 degrees is 2999.54.
    EXPECT_EQ(outsignal[89], 2999);
    // Truncation drops less than one unit, hence the strict bound.
    for (int k = 0; k < 360; k++)
        ASSERT_LT(fabs(outsignal[k] - 3000 * sin(k * M_PI / 180)), 1.0) << k;
}
