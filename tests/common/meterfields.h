#ifndef METERFIELDS_H
#define METERFIELDS_H

// Fields of meter frames the window tests feed through a virtual cable.

#include "meterframeencoder.h"

class MeterFields
{
public:
    // An insulation reading of `res` GΩ at 500 V set, 498 V out and 1.5 nA.
    static MeterFrameEncoder::Fields ir(float res, bool testing = true)
    {
        MeterFrameEncoder::Fields f;
        f.mode = MeterFrameEncoder::IR;
        f.res = res;
        f.resUnit = 1; // GOhm
        f.vset = 500;
        f.vout = 498;
        f.current = 1.5f;
        f.testing = testing ? 1 : 0;
        return f;
    }
};

#endif // METERFIELDS_H
