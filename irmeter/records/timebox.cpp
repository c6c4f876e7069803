#include "timebox.h"

QString TimeBox::convertString(unsigned short packed)
{
    // Called for every time field of every reading: built without QString::arg.
    const int high = packed >> 8;
    const int low = packed & 0xFF;
    // Each byte is at most 255, so three digits at most; two at least.
    QString text;
    text.reserve(7);
    auto put = [&text](int n) {
        if (n >= 100)
            text += QLatin1Char(char('0' + n / 100));
        text += QLatin1Char(char('0' + n / 10 % 10));
        text += QLatin1Char(char('0' + n % 10));
    };
    put(high);
    text += QLatin1Char(':');
    put(low);
    return text;
}
