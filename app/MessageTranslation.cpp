/*
 * Turns an English message into the language of the installed translation by looking the finished
 * text up again, so the code that raises messages can keep to English. A text is first compared
 * with the fixed phrases, then with the patterns, whose captured parts go through the same lookup
 * before they are put into the translated frame. What neither table knows comes back unchanged.
 */
#include "app/MessageTranslation.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <iterator>

namespace {

// The context must be the one in the QT_TRANSLATE_NOOP marks, or no entry is found and the English
// text comes back.
QString tr(const char* text) { return QCoreApplication::translate("Messages", text); }

// Whole texts.
const char* const kPhrases[] = {
    QT_TRANSLATE_NOOP("Messages", "Tone length must not be zero when playing a DTMF sequence!"),
    QT_TRANSLATE_NOOP("Messages", "Nothing to play!"),
    QT_TRANSLATE_NOOP("Messages", "A tone is running. Do you want to stop this tone ?"),
    QT_TRANSLATE_NOOP("Messages", "Memory error for sine tables"),
    QT_TRANSLATE_NOOP("Messages", "No keying method is set."),
    QT_TRANSLATE_NOOP("Messages", "The port was asked to key, but reads back not keyed."),
    QT_TRANSLATE_NOOP("Messages", "no device driver present"),
    QT_TRANSLATE_NOOP("Messages", "no sound output"),
    QT_TRANSLATE_NOOP("Messages", "device ID out of range"),
    QT_TRANSLATE_NOOP("Messages", "device already allocated"),
    QT_TRANSLATE_NOOP("Messages", "the sound server does not answer"),
    QT_TRANSLATE_NOOP("Messages", "unspecified error"),
    QT_TRANSLATE_NOOP("Messages", "Error on opening sound card"),
    QT_TRANSLATE_NOOP("Messages", "Error on playing sound card"),
};

// Patterns: the English text with %1, %2 for the parts that are kept (or translated in turn).
struct Pattern {
    // Needs one capture group for each marker in text, in the same order; a group that only groups
    // must not capture.
    const char* regex;
    const char* text;
};
// The first match wins. The stop notice stands at the front so that it is peeled off before the
// message it follows is looked up.
const Pattern kPatterns[] = {
    {R"(^(.*)\. The tone was stopped\.$)", QT_TRANSLATE_NOOP("Messages", "%1. The tone was stopped.")},
    {R"(^Transmitter keying failed \((.*?)\): (.*)$)",
     QT_TRANSLATE_NOOP("Messages", "Transmitter keying failed (%1): %2")},
    {R"(^Transmission time-out: the transmitter was keyed for longer than (\d+) s\. The tone was stopped and the key released\.$)",
     QT_TRANSLATE_NOOP("Messages", "Transmission time-out: the transmitter was keyed for longer than %1 s. The tone "
                                   "was stopped and the key released.")},
    {R"(^(Error on opening sound card)\r(.*)$)", "%1\r%2"},
    {R"(^(Error on playing sound card)\r(.*)$)", "%1\r%2"},
    {R"(^The transmitter was keyed for (\d+) ms and released\.$)",
     QT_TRANSLATE_NOOP("Messages", "The transmitter was keyed for %1 ms and released.")},
    {R"(^The key went on and off, but the state could not be read back: (.*)$)",
     QT_TRANSLATE_NOOP("Messages", "The key went on and off, but the state could not be read back: %1")},
    {R"(^(no device driver present|no sound output|device ID out of range|device already allocated|the sound server does not answer|unspecified error) \((.*)\)$)",
     QT_TRANSLATE_NOOP("Messages", "%1 (%2)")},
};

} // namespace

// The recursion ends because each pattern demands characters outside its groups, so a captured
// part is shorter than the whole. "no sound output (5)" gives "no sound output", found as a
// phrase, and "5", returned as it is.
QString translatedMessage(const QString& text) {
    for (const char* phrase : kPhrases)
        if (text == QLatin1String(phrase)) return tr(phrase);
    for (const Pattern& pattern : kPatterns) {
        static_assert(std::size(kPatterns) > 0);
        // The option lets a captured detail run over line breaks; without it such a message would
        // stay in English.
        const QRegularExpressionMatch match = QRegularExpression(QString::fromUtf8(pattern.regex),
                                                                 QRegularExpression::DotMatchesEverythingOption)
                                                  .match(text);
        if (!match.hasMatch()) continue;
        QString result = tr(pattern.text);
        // arg() fills the lowest-numbered marker left, so group 1 goes to %1 and group 2 to %2,
        // wherever the translation puts them.
        for (int i = 1; i <= match.lastCapturedIndex(); ++i) result = result.arg(translatedMessage(match.captured(i)));
        return result;
    }
    return text;
}
