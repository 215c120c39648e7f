/*
 * Installs an empty ALSA error handler; call_once makes concurrent first callers wait until it is
 * in place.
 */
#include "audio/device/AlsaMessages.h"

#include <alsa/asoundlib.h>

#include <mutex>

namespace {
void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
} // namespace

void quietAlsaMessages() {
    static std::once_flag quieted;
    std::call_once(quieted, [] { snd_lib_error_set_handler(ignoreAlsaMessage); });
}
