/*
 * Checks the text returned for 16-bit device error codes: known codes get a specific wording,
 * while codes in the gaps between ranges and past the last one share a single fallback. Several
 * cases sit on either side of a range end, such as 11 and 12, or 266 and 267.
 */
#include "audio/DeviceErrorText.h"

#include <gtest/gtest.h>

#include <string>

TEST(DeviceErrorText, Table) {
    const std::string invalid = "invalid parameter passed to error translation routine!";
    const std::pair<unsigned, std::string> cases[] = {
        {0, "no error"},          {2, "device ID out of range"}, {6, "no device driver present"},
        {7, " memory allocation error"}, {11, "invalid parameter passed"}, {12, invalid},
        {31, invalid},            {32, "unsupported wave format"}, {35, "device is synchronous"},
        {36, invalid},            {63, invalid},               {64, "header not prepared"},
        {69, "invalid setup"},    {97, "request not completed"}, {100, invalid},
        {129, "time struct size"}, {167, "joystick is unplugged"}, {257, "file not found"},
        {266, "file is unbuffered"}, {267, invalid},           {65535, invalid}};
    for (const auto& [code, text] : cases) EXPECT_EQ(deviceErrorText(static_cast<std::uint16_t>(code)), text) << code;
    // One text can belong to more than one code, so the text alone does not tell which code was
    // raised: 34 reads the same as 64.
    EXPECT_STREQ(deviceErrorText(34), deviceErrorText(64));
    EXPECT_STREQ(deviceErrorText(33), deviceErrorText(65));
    EXPECT_STREQ(deviceErrorText(97), deviceErrorText(166));
    // A 32-bit result is taken by its low 16 bits.
    EXPECT_STREQ(deviceErrorText(static_cast<std::uint16_t>(65538u)), "device ID out of range");
}
