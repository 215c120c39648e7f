/*
 * Checks which texts settingsNumber takes as a 32-bit number: leading blanks, one optional sign,
 * then decimal digits, or hexadecimal ones after $ or 0x. Anything left over, even a trailing
 * blank, gives no value.
 */
#include "settings/SettingsNumber.h"

#include <gtest/gtest.h>

#include <QString>

#include <string_view>

using namespace std::literals;

TEST(SettingsNumber, Table) {
    struct Case {
        // Carries its own length, so the row with a NUL after 12 really tests three characters.
        std::u16string_view text;
        std::optional<std::int32_t> value;
    };
    // Decimal values must fit the signed range, while hexadecimal ones may fill all 32 bits and
    // are read as a bit pattern: $FFFFFFFF is -1, and -$FFFFFFFF negates that to 1.
    const Case cases[] = {
        {u"0", 0},
        {u"197", 197},
        {u"  197", 197},
        {u"+12", 12},
        {u"-80", -80},
        {u"007", 7},
        {u"2147483647", 2147483647},
        {u"-2147483648", -2147483647 - 1},
        {u"2147483648", std::nullopt},
        {u"-2147483649", std::nullopt},
        {u"99999999999999999999999999", std::nullopt},
        {u"$1F", 31},
        {u"0x1F", 31},
        {u"0X1f", 31},
        {u"-$10", -16},
        {u" +0x10", 16},
        {u"$7FFFFFFF", 2147483647},
        {u"$FFFFFFFF", -1},
        {u"$80000000", -2147483647 - 1},
        {u"-$FFFFFFFF", 1},
        {u"$100000000", std::nullopt},
        {u"$000000000000001", 1},
        {u"", std::nullopt},
        {u"   ", std::nullopt},
        {u"-", std::nullopt},
        {u"$", std::nullopt},
        {u"0x", std::nullopt},
        {u"x1F", std::nullopt},
        {u"$-1", std::nullopt},
        {u"1F", std::nullopt},
        {u"12 ", std::nullopt},
        {u"\t12", std::nullopt},
        {u"1 2", std::nullopt},
        {u"--1", std::nullopt},
        {u"1e3", std::nullopt},
        {u"12\0"sv, std::nullopt},
        {u"\uff11", std::nullopt}, // a full-width digit is no digit
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text.data(), static_cast<qsizetype>(c.text.size()));
        EXPECT_EQ(settingsNumber(text), c.value) << text.toStdString();
    }
}
