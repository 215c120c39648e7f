/*
 * Turns SettingsSnapshot values into lines with settingsLines and checks both the text and what
 * applySettingsLines makes of it, in several tests after a pass through the bytes of a LineList.
 * The number of lines before DEVICE= varies with the presets, so most checks count from the end of
 * the list. This works because each line from DEVICE= on gives exactly one call when read, so a
 * line and its call stand equally far from the end. A new line at the end of the file shifts these
 * positions, and kLinesFromDevice must change with it.
 */
#include "settings/SettingsWriter.h"
#include "RecordingTarget.h"
#include "settings/LineList.h"
#include "settings/SettingsReader.h"

#include <gtest/gtest.h>

namespace {
// DEVICE= and the lines every file ends with after it (LANGUAGE= not written).
constexpr qsizetype kLinesFromDevice = 16;
} // namespace

// The fields not set here show the values a new snapshot starts with, such as both sides on, level
// 6 and a lead-in of 200. Only the two presets with text get an EDDTMF line.
TEST(SettingsWriter, ExampleFile) {
    SettingsSnapshot s;
    s.left = 197;
    s.top = 122;
    s.height = 360;
    s.width = 668;
    s.freeToneText = "1000";
    s.toneLength = 500;
    s.selectedPreset = 2;
    // The index is the preset number itself, so entry 1 becomes EDDTMF1.
    s.presetTexts[1] = "123A";
    s.presetTexts[2] = "*#0";
    const LineList file{settingsLines(s), LineEncoding::Locale};
    EXPECT_EQ(file.toBytes(), QByteArray("[Pelmora V1.1.2 DX]\r\n"
                                         "POSL=197\r\n"
                                         "POST=122\r\n"
                                         "POSH=360\r\n"
                                         "POSW=668\r\n"
                                         "FTONE=1000\r\n"
                                         "LTONE=500\r\n"
                                         "LSPACING=0\r\n"
                                         "LEFT=1\r\n"
                                         "RIGHT=1\r\n"
                                         "LLEVEL=6\r\n"
                                         "RLEVEL=6\r\n"
                                         "CORFAC=0\r\n"
                                         "CBDTMF=2\r\n"
                                         "EDDTMF1=123A\r\n"
                                         "EDDTMF2=*#0\r\n"
                                         "DEVICE=\r\n"
                                         "PTT=none\r\n"
                                         "PTTLEAD=200\r\n"
                                         "PTTTAIL=100\r\n"
                                         "TXTIMEOUT=180\r\n"
                                         "SELCALL=ZVEI1\r\n"
                                         "SELCALLCALL=12345\r\n"
                                         "SOFTEDGES=0\r\n"
                                         "DCS=023N\r\n"
                                         "SUBTONE=\r\n"
                                         "SUBTONELEVEL=12\r\n"
                                         "TURNOFF=0\r\n"
                                         "CWTEXT=\r\n"
                                         "CWWPM=20\r\n"
                                         "CWPITCH=800\r\n"
                                         "CWAUTO=10\r\n"));
}

// Without a selected preset no CBDTMF line is written: the reader answers even a bad CBDTMF value
// with a call, and none is expected here. The right side stays on and leaves no call either, since
// the reader can only untick.
TEST(SettingsWriter, ReadBackWithoutSelection) {
    SettingsSnapshot s;
    s.left = -8;
    // An empty text still gets its line, and reading FTONE= back sets the empty text.
    s.freeToneText = "";
    s.leftOn = false;
    s.rightLevel = 26;
    s.correction = -50;
    s.presetTexts[10] = "99";
    RecordingTarget target;
    applySettingsLines(settingsLines(s), target);
    // The extra parentheses keep the macro from taking the commas inside the braces as separators
    // between its arguments.
    EXPECT_EQ(target.calls, (QStringList{"Left -8", "Top 0", "Height 0", "Width 0", "FreeTone ",
                                         "ToneLength 0", "Spacing 0", "UntickLeft", "LeftLevel 6",
                                         "RightLevel 26", "Correction -50", "Preset10 99", "Device ",
                                         "Ptt none", "LeadIn 200", "Tail 100", "Timeout 180", "Selcall ZVEI1",
                                         "Call 12345", "SoftEdges 0", "Dcs 023N", "SubTone ", "SubToneLevel 12",
                                         "TurnOff 0", "CwText ", "CwWpm 20", "CwPitch 800", "CwAuto 10"}));
}

// The sound card's name is the last line before the keying and reads back exactly, whatever it holds, in every
// encoding the file may have.
TEST(SettingsWriter, DeviceNameReadsBackExactly) {
    // Names that a careless reader would damage: outer blanks, equals signs, a name that looks
    // like a settings line, and letters outside ASCII. "DEVICE=x" is written as DEVICE=DEVICE=x
    // and survives because the key ends at the first equals sign.
    const QString names[] = {"", "Radio Interface", " USB Audio  ", "a=b=", "DEVICE=x", "Carte « radio » – ü 無線",
                             "Mic & Line"};
    const LineEncoding encodings[] = {LineEncoding::Locale, LineEncoding::Utf8Bom, LineEncoding::Utf16LE,
                                      LineEncoding::Utf16BE};
    for (const QString& name : names) {
        for (LineEncoding encoding : encodings) {
            SettingsSnapshot s;
            // Puts a preset line directly before DEVICE=, so the position is checked with a preset
            // present.
            s.presetTexts[10] = "D9";
            s.outputDevice = name;
            const QStringList lines = settingsLines(s);
            // Stops the test before the index below could become negative.
            ASSERT_GE(lines.size(), kLinesFromDevice);
            EXPECT_EQ(lines[lines.size() - kLinesFromDevice], "DEVICE=" + name);
            const LineList file = LineList::fromBytes(LineList{lines, encoding}.toBytes());
            RecordingTarget target;
            applySettingsLines(file.lines, target);
            ASSERT_GE(target.calls.size(), kLinesFromDevice);
            EXPECT_EQ(target.calls[target.calls.size() - kLinesFromDevice], "Device " + name) << static_cast<int>(encoding);
            // No other line may set the device, not even one that resembles the name.
            EXPECT_EQ(target.calls.count("Device " + name), 1);
        }
    }
}

// The keying lines end every file, after DEVICE=, in one order, and read back as written.
TEST(SettingsWriter, KeyingLinesReadBack) {
    struct Case {
        QString method;
        int leadInMs, tailMs, timeoutS;
    };
    // Methods stand here in their full form, because the writer puts out the completed text:
    // rigctld:localhost would come back with :4532 added and no longer match. Each must also be a
    // text that parsePttMethod accepts, and the times must lie within the reader's limits, 2000 ms
    // and 86400 s, or their lines would be ignored on reading.
    const Case cases[] = {
        {"none", 200, 100, 180},
        {"rigctld:localhost:4532", 0, 0, 0},
        {"rigctld:[::1]:4533", 2000, 2000, 86400},
        {"rig:1035:/dev/ttyUSB0:9600", 150, 300, 60},
        {"rig:3073:/dev/serial/by-id/usb-radio", 1, 2, 3},
        {"-dtr:/dev/ttyS0", 200, 100, 180},
        {"cm108:/dev/hidraw1:4", 200, 100, 180},
        {"-gpio:23", 200, 100, 180},
    };
    for (const Case& c : cases) {
        SettingsSnapshot s;
        s.outputDevice = "Radio Interface";
        s.keyingMethod = *parsePttMethod(c.method);
        s.keyLeadInMs = c.leadInMs;
        s.keyTailMs = c.tailMs;
        s.keyTimeoutS = c.timeoutS;
        const QStringList lines = settingsLines(s);
        const QStringList expected{"DEVICE=Radio Interface", "PTT=" + c.method,
                                   QString("PTTLEAD=%1").arg(c.leadInMs), QString("PTTTAIL=%1").arg(c.tailMs),
                                   QString("TXTIMEOUT=%1").arg(c.timeoutS)};
        // Takes five of the last sixteen lines, from DEVICE= to TXTIMEOUT=.
        EXPECT_EQ(lines.mid(lines.size() - kLinesFromDevice, 5), expected) << c.method.toStdString();
        RecordingTarget target;
        // The lines pass through bytes with a UTF-8 mark, so a mark left on the text would spoil
        // the first line.
        applySettingsLines(LineList::fromBytes(LineList{lines, LineEncoding::Utf8Bom}.toBytes()).lines, target);
        const QStringList read{"Device Radio Interface", "Ptt " + c.method, QString("LeadIn %1").arg(c.leadInMs),
                               QString("Tail %1").arg(c.tailMs), QString("Timeout %1").arg(c.timeoutS)};
        EXPECT_EQ(target.calls.mid(target.calls.size() - kLinesFromDevice, 5), read) << c.method.toStdString();
    }
}

// The five-tone call, the soft edges and the DCS code follow the keying, and read back as written.
TEST(SettingsWriter, SelcallAndSoftEdgesReadBack) {
    SettingsSnapshot s;
    s.selcallStandard = "EIA";
    // Sixteen digits is the longest call the reader tests accept. All zeros show that it is kept
    // as text, since a number would lose them.
    s.selcallCall = "0000000000000000";
    s.softEdgeMs = 7;
    s.dcsCode = 754;
    s.dcsInverted = true;
    const QStringList lines = settingsLines(s);
    // Five lines on from DEVICE= skips the device and the four keying lines, which leaves SELCALL=
    // as the first of the four taken.
    EXPECT_EQ(lines.mid(lines.size() - kLinesFromDevice + 5, 4),
              (QStringList{"SELCALL=EIA", "SELCALLCALL=0000000000000000", "SOFTEDGES=7", "DCS=754I"}));
    RecordingTarget target;
    applySettingsLines(lines, target);
    EXPECT_EQ(target.calls.mid(target.calls.size() - kLinesFromDevice + 5, 4),
              (QStringList{"Selcall EIA", "Call 0000000000000000", "SoftEdges 7", "Dcs 754I"}));
}

// The sub-tone and the CW identification end every file, after LANGUAGE= when it is written, and read back as
// written: each kind of sub-tone, and the ends of every range.
TEST(SettingsWriter, SubToneAndCwReadBack) {
    struct Case {
        SubToneSetting subTone;
        int level;
        bool turnOff;
        QString cwText;
        int wpm, pitch, autoMinutes;
        QStringList lines;
    };
    // The rows cover no sub-tone, a tone and an inverted DCS code: {9, 0, false} is written as
    // 88.5 and {0, 754, true} as 754I. The second and third rows hold the lower and upper ends of
    // the level, speed, pitch and interval ranges.
    const Case cases[] = {
        {{}, 12, false, "", 20, 800, 10,
         {"SUBTONE=", "SUBTONELEVEL=12", "TURNOFF=0", "CWTEXT=", "CWWPM=20", "CWPITCH=800", "CWAUTO=10"}},
        {{9, 0, false}, 0, true, "F4XYZ/P", 5, 300, 0,
         {"SUBTONE=88.5", "SUBTONELEVEL=0", "TURNOFF=1", "CWTEXT=F4XYZ/P", "CWWPM=5", "CWPITCH=300", "CWAUTO=0"}},
        {{0, 754, true}, 30, true, "DE F4XYZ ,.?=", 50, 3000, 120,
         {"SUBTONE=754I", "SUBTONELEVEL=30", "TURNOFF=1", "CWTEXT=DE F4XYZ ,.?=", "CWWPM=50", "CWPITCH=3000",
          "CWAUTO=120"}},
    };
    for (const Case& c : cases) {
        SettingsSnapshot s;
        // Without a language no LANGUAGE= line is written. Setting one here shows that it stands
        // directly before the sub-tone lines.
        s.language = "fr";
        s.subTone = c.subTone;
        s.subToneLevelDb = c.level;
        s.turnOff = c.turnOff;
        s.cwText = c.cwText;
        s.cwWpm = c.wpm;
        s.cwPitchHz = c.pitch;
        s.cwAutoMinutes = c.autoMinutes;
        const QStringList lines = settingsLines(s);
        // Eight lines: LANGUAGE= and the seven that end the file.
        EXPECT_EQ(lines.mid(lines.size() - 8), QStringList{"LANGUAGE=fr"} + c.lines) << c.cwText.toStdString();
        RecordingTarget target;
        applySettingsLines(LineList::fromBytes(LineList{lines, LineEncoding::Locale}.toBytes()).lines, target);
        // The expected calls are built from the fields of the case, not from its lines, so a
        // mistake shared by writer and reader still shows up.
        const QStringList read{"Language fr",
                               "SubTone " + subToneSettingText(c.subTone),
                               QString("SubToneLevel %1").arg(c.level),
                               QString("TurnOff %1").arg(c.turnOff ? 1 : 0),
                               "CwText " + c.cwText,
                               QString("CwWpm %1").arg(c.wpm),
                               QString("CwPitch %1").arg(c.pitch),
                               QString("CwAuto %1").arg(c.autoMinutes)};
        EXPECT_EQ(target.calls.mid(target.calls.size() - 8), read) << c.cwText.toStdString();
    }
}
