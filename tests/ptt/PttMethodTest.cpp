// The keying method as users write it: what each text means, what is refused, and that the text written
// back reads as the same method.
#include "ptt/PttMethod.h"

#include <gtest/gtest.h>

namespace {

struct Accepted {
    const char* text;
    PttMethod::Kind kind;
    bool inverted;
    // Compared with the host for Rigctld and with the device for Rig, Cm108, Rts and Dtr; rows for
    // None and Gpio leave it empty because nothing reads it.
    const char* hostOrDevice;
    int number; // port, model, gpio
    int extra;  // baud, cm108 pin
    // The full form, which can be longer than the text read: "cm108:/dev/hidraw0" comes back with
    // ":3", and "rigctld:radio.local" with ":4532". A rig without a baud rate keeps 0 and is
    // written without one.
    const char* written;
};

class AcceptedMethod : public testing::TestWithParam<Accepted> {};

TEST_P(AcceptedMethod, MeansWhatItSaysAndReadsBack) {
    const Accepted& row = GetParam();
    QString error;
    const auto method = parsePttMethod(QString::fromUtf8(row.text), &error);
    // Ends the test here on a refusal, since the lines below dereference the result.
    ASSERT_TRUE(method) << error.toStdString();
    EXPECT_EQ(method->kind, row.kind);
    EXPECT_EQ(method->inverted, row.inverted);
    // Compares just the fields that the row's kind uses. A new kind needs its own case, as there
    // is no default to catch it.
    switch (row.kind) {
    case PttMethod::Kind::Rigctld:
        EXPECT_EQ(method->host.toStdString(), row.hostOrDevice);
        EXPECT_EQ(method->port, row.number);
        break;
    case PttMethod::Kind::Rig:
        EXPECT_EQ(method->device.toStdString(), row.hostOrDevice);
        EXPECT_EQ(method->model, row.number);
        EXPECT_EQ(method->baud, row.extra);
        break;
    case PttMethod::Kind::Cm108:
        EXPECT_EQ(method->device.toStdString(), row.hostOrDevice);
        // The pin is held in the row's extra, not in number as for Gpio, so Cm108 rows leave
        // number at 0.
        EXPECT_EQ(method->gpio, row.extra);
        break;
    case PttMethod::Kind::Gpio:
        EXPECT_EQ(method->gpio, row.number);
        break;
    case PttMethod::Kind::Rts:
    case PttMethod::Kind::Dtr:
        EXPECT_EQ(method->device.toStdString(), row.hostOrDevice);
        break;
    case PttMethod::Kind::None:
        break;
    }
    EXPECT_EQ(pttMethodText(*method).toStdString(), row.written);
    // Compares whole results through their own equality, so a field the switch passes over must
    // survive the round trip too.
    EXPECT_EQ(parsePttMethod(pttMethodText(*method)), method);
}

using K = PttMethod::Kind;
// A leading "-" sets inverted. The brackets in "[::1]:7000" keep the address's colons apart from
// the port's: the host is "::1", and writing puts them back.
INSTANTIATE_TEST_SUITE_P(
    Table, AcceptedMethod,
    testing::Values(Accepted{"", K::None, false, "", 0, 0, "none"},
                    Accepted{"none", K::None, false, "", 0, 0, "none"},
                    Accepted{"rigctld:127.0.0.1:4532", K::Rigctld, false, "127.0.0.1", 4532, 0, "rigctld:127.0.0.1:4532"},
                    Accepted{"rigctld:radio.local", K::Rigctld, false, "radio.local", 4532, 0, "rigctld:radio.local:4532"},
                    Accepted{"rigctld:[::1]:7000", K::Rigctld, false, "::1", 7000, 0, "rigctld:[::1]:7000"},
                    Accepted{"rig:3073:/dev/ttyUSB0", K::Rig, false, "/dev/ttyUSB0", 3073, 0, "rig:3073:/dev/ttyUSB0"},
                    Accepted{"rig:1035:/dev/ttyS0:38400", K::Rig, false, "/dev/ttyS0", 1035, 38400, "rig:1035:/dev/ttyS0:38400"},
                    Accepted{"rts:/dev/ttyUSB0", K::Rts, false, "/dev/ttyUSB0", 0, 0, "rts:/dev/ttyUSB0"},
                    Accepted{"-dtr:/dev/ttyACM1", K::Dtr, true, "/dev/ttyACM1", 0, 0, "-dtr:/dev/ttyACM1"},
                    Accepted{"cm108:/dev/hidraw0", K::Cm108, false, "/dev/hidraw0", 0, 3, "cm108:/dev/hidraw0:3"},
                    Accepted{"cm108:/dev/hidraw2:4", K::Cm108, false, "/dev/hidraw2", 0, 4, "cm108:/dev/hidraw2:4"},
                    Accepted{"gpio:17", K::Gpio, false, "", 17, 0, "gpio:17"},
                    Accepted{"-gpio:4", K::Gpio, true, "", 4, 0, "-gpio:4"}));

class RefusedMethod : public testing::TestWithParam<const char*> {};

TEST_P(RefusedMethod, SaysWhatIsWrongInOneLine) {
    QString error;
    EXPECT_FALSE(parsePttMethod(QString::fromUtf8(GetParam()), &error));
    // The message must quote the refused text whole.
    EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam()))) << error.toStdString();
    EXPECT_FALSE(error.contains(u'\n'));
}

// Ports 0 and 65536 lie just outside the range 1 to 65535. "NONE" is refused although "none" is
// accepted, so case matters.
INSTANTIATE_TEST_SUITE_P(Table, RefusedMethod,
                         testing::Values("vox", "rigctld", "rigctld:", "rigctld:host:0", "rigctld:host:65536",
                                         "rigctld:host:port", "rig:ic7300:/dev/ttyUSB0", "rig:3073", "rig:3073:",
                                         "rig:3073:/dev/ttyS0:fast", "rig:3073:/dev/ttyS0:9600:8", "rts:", "-dtr",
                                         "cm108:", "cm108:/dev/hidraw0:9", "gpio:", "gpio:-1", "-gpio:x", "NONE"));

} // namespace
