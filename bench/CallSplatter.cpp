// How far five-tone calls splatter above their tones (3 to 4 kHz), sent phase-continuous as the program sends
// them and with every tone begun again at phase 0, and the largest step between two samples in each.
#include "tests/support/CallSound.h"

#include <cstdio>

int main() {
    std::printf("%-16s %14s %14s %12s %12s\n", "call", "continuous dB", "restarted dB", "step cont.", "step restart");
    for (const char* call : {"ZVEI1:12345", "ZVEI1:1234567890", "CCIR1:12345", "EEA:12345", "EIA:12345", "CCITT:12345"}) {
        const QString text = QString::fromLatin1(call);
        const qsizetype colon = text.indexOf(u':');
        const std::vector<SelcallTone> tones =
            selcallTones(*selcallStandardNamed(text.left(colon)), QStringView(text).mid(colon + 1));
        const std::vector<double> continuous = renderedCall(tones, 6, false);
        const std::vector<double> restarted = renderedCall(tones, 6, true);
        std::printf("%-16s %14.1f %14.1f %12.0f %12.0f\n", call, splatterDb(continuous, 3000.0, 4000.0),
                    splatterDb(restarted, 3000.0, 4000.0), largestStep(continuous), largestStep(restarted));
    }
    return 0;
}
