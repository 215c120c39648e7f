#pragma once
// Keeps ALSA's own messages (a dozen lines on stderr for a missing card, before RtAudio even sees the
// failure) out of the terminal. Once per process; whatever asks ALSA for devices calls it first.
void quietAlsaMessages();
