/*
 * Turns text into keyed elements and gaps through one table of codes, searched by codeOf. The two
 * checks and the conversion share that lookup, so they agree on which characters can be sent. A
 * text is to be checked with morseTextProblem first, as morseElements drops a character without a
 * code and reports nothing.
 */
#include "tones/MorseCode.h"

#include <array>
#include <utility>

namespace {
// Each character's dots and dashes.
constexpr std::array<std::pair<char, const char*>, 41> kCodes = {{
    {'A', ".-"},     {'B', "-..."},   {'C', "-.-."},   {'D', "-.."},    {'E', "."},      {'F', "..-."},
    {'G', "--."},    {'H', "...."},   {'I', ".."},     {'J', ".---"},   {'K', "-.-"},    {'L', ".-.."},
    {'M', "--"},     {'N', "-."},     {'O', "---"},    {'P', ".--."},   {'Q', "--.-"},   {'R', ".-."},
    {'S', "..."},    {'T', "-"},      {'U', "..-"},    {'V', "...-"},   {'W', ".--"},    {'X', "-..-"},
    {'Y', "-.--"},   {'Z', "--.."},   {'0', "-----"},  {'1', ".----"},  {'2', "..---"},  {'3', "...--"},
    {'4', "....-"},  {'5', "....."},  {'6', "-...."},  {'7', "--..."},  {'8', "---.."},  {'9', "----."},
    {'/', "-..-."},  {'?', "..--.."}, {'.', ".-.-.-"}, {',', "--..--"}, {'=', "-...-"},
}};

// Characters beyond ASCII become 0, which no table entry has; cutting them to a byte instead would
// turn U+0141 into 'A' (0x41).
const char* codeOf(QChar c) {
    const char upper = static_cast<char>(c.toUpper().unicode() < 0x80 ? c.toUpper().unicode() : 0);
    for (const auto& [character, code] : kCodes)
        if (character == upper) return code;
    return nullptr;
}
} // namespace

QString morseTextProblem(QStringView text) {
    if (text.trimmed().isEmpty()) return QStringLiteral("no text given");
    for (QChar c : text)
        if (c != u' ' && !codeOf(c))
            return QStringLiteral("'%1' has no Morse code here (A-Z, 0-9, / ? . , = and spaces)")
                .arg(c.unicode() < 0x20 ? QChar(u'?') : c);
    return {};
}

bool isMorseText(QStringView text) {
    for (QChar c : text)
        if (c != u' ' && !codeOf(c)) return false;
    return true;
}

std::vector<MorseElement> morseElements(QStringView text) {
    std::vector<MorseElement> elements;
    bool wordGap = false;
    for (QChar c : text) {
        if (c == u' ') {
            // Leading spaces count for nothing, as there is no element yet to separate.
            wordGap = !elements.empty();
            continue;
        }
        const char* code = codeOf(c);
        if (!code) continue;
        // The gap goes in before a character rather than after one, so trailing spaces add
        // nothing. E, two spaces and T give keyed 1, gap 7, keyed 3.
        if (!elements.empty()) elements.push_back({false, wordGap ? kMorseWordGapDots : 3});
        wordGap = false;
        for (const char* mark = code; *mark; ++mark) {
            if (mark != code) elements.push_back({false, 1});
            elements.push_back({true, *mark == '-' ? 3 : 1});
        }
    }
    return elements;
}
