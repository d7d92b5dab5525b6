// The scale entry's text comes from a language file: any bytes must read safely, and the
// rescaling arithmetic must stay within 64 bits and the coordinate range for any scale.
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include "lang/dialogscale.h"
#include "lang/langtext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    char text[512];
    size_t n = size < sizeof text - 1 ? size : sizeof text - 1;
    memcpy(text, data, n);
    text[n] = '\0';
    int width = 0, height = 0;
    ParseDialogScale(text, &width, &height);
    const long long values[] = {0, 1, -1, 32767, -32768, 4294967295LL, -4294967296LL};
    const long long bound = (1LL << 32) - 1;  // beyond it a value is cut first
    const int percents[] = {width, height};
    for (long long v : values) {
        int x = ClampPosition(ScaleByPercent(v, width) + v);
        int h = ClampExtent(ScaleByPercent(v, height) + ScaleByPercent(v, height));
        if (x < kCoordinateMin || x > kCoordinateMax || h < 0 || h > kCoordinateMax) __builtin_trap();
        for (int percent : percents) {
            // The exact product, truncated toward zero, from a wider type.
            long long cut = v > bound ? bound : v < -bound ? -bound : v;
            long long scaled = ScaleByPercent(v, percent);
            if ((__int128)scaled != (__int128)cut * percent / 100) __builtin_trap();
            // The clamps give the nearest value in range and leave one in range alone.
            long long position = scaled < kCoordinateMin ? kCoordinateMin : scaled > kCoordinateMax ? kCoordinateMax : scaled;
            long long extent = scaled < 0 ? 0 : scaled > kCoordinateMax ? kCoordinateMax : scaled;
            if (ClampPosition(scaled) != position || ClampExtent(scaled) != extent) __builtin_trap();
        }
    }
    return 0;
}
