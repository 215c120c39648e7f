#pragma once
// The session's and the keying thread's messages in the user's language. Those parts of the program
// (session/, ptt/, audio/) build their texts in English, as the tools print them; the window translates
// them where it shows them, piece by piece: the known phrases and patterns are translated, the sound
// system's and the port's own words are kept as they came.
#include <QString>

QString translatedMessage(const QString& text);
