#include "settings/SettingsWriter.h"
#include "RecordingTarget.h"
#include "settings/LineList.h"
#include "settings/SettingsReader.h"

#include <gtest/gtest.h>

TEST(SettingsWriter, ExampleFile) {
    SettingsSnapshot s;
    s.left = 197;
    s.top = 122;
    s.height = 360;
    s.width = 668;
    s.freeToneText = "1000";
    s.toneLength = 500;
    s.selectedPreset = 2;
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
                                         "DCS=023N\r\n"));
}

TEST(SettingsWriter, ReadBackWithoutSelection) {
    SettingsSnapshot s;
    s.left = -8;
    s.freeToneText = "";
    s.leftOn = false;
    s.rightLevel = 26;
    s.correction = -50;
    s.presetTexts[10] = "99";
    RecordingTarget target;
    applySettingsLines(settingsLines(s), target);
    EXPECT_EQ(target.calls, (QStringList{"Left -8", "Top 0", "Height 0", "Width 0", "FreeTone ",
                                         "ToneLength 0", "Spacing 0", "UntickLeft", "LeftLevel 6",
                                         "RightLevel 26", "Correction -50", "Preset10 99", "Device ",
                                         "Ptt none", "LeadIn 200", "Tail 100", "Timeout 180", "Selcall ZVEI1",
                                         "Call 12345", "SoftEdges 0", "Dcs 023N"}));
}

// The sound card's name is the last line before the keying and reads back exactly, whatever it holds, in every
// encoding the file may have.
TEST(SettingsWriter, DeviceNameReadsBackExactly) {
    const QString names[] = {"", "Radio Interface", " USB Audio  ", "a=b=", "DEVICE=x", "Carte « radio » – ü 無線",
                             "Mic & Line"};
    const LineEncoding encodings[] = {LineEncoding::Locale, LineEncoding::Utf8Bom, LineEncoding::Utf16LE,
                                      LineEncoding::Utf16BE};
    for (const QString& name : names) {
        for (LineEncoding encoding : encodings) {
            SettingsSnapshot s;
            s.presetTexts[10] = "D9";
            s.outputDevice = name;
            const QStringList lines = settingsLines(s);
            ASSERT_GE(lines.size(), 9);
            EXPECT_EQ(lines[lines.size() - 9], "DEVICE=" + name);
            const LineList file = LineList::fromBytes(LineList{lines, encoding}.toBytes());
            RecordingTarget target;
            applySettingsLines(file.lines, target);
            ASSERT_GE(target.calls.size(), 9);
            EXPECT_EQ(target.calls[target.calls.size() - 9], "Device " + name) << static_cast<int>(encoding);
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
        EXPECT_EQ(lines.mid(lines.size() - 9, 5), expected) << c.method.toStdString();
        RecordingTarget target;
        applySettingsLines(LineList::fromBytes(LineList{lines, LineEncoding::Utf8Bom}.toBytes()).lines, target);
        const QStringList read{"Device Radio Interface", "Ptt " + c.method, QString("LeadIn %1").arg(c.leadInMs),
                               QString("Tail %1").arg(c.tailMs), QString("Timeout %1").arg(c.timeoutS)};
        EXPECT_EQ(target.calls.mid(target.calls.size() - 9, 5), read) << c.method.toStdString();
    }
}

// The five-tone call, the soft edges and the DCS code are the last lines, and read back as written.
TEST(SettingsWriter, SelcallAndSoftEdgesReadBack) {
    SettingsSnapshot s;
    s.selcallStandard = "EIA";
    s.selcallCall = "0000000000000000";
    s.softEdgeMs = 7;
    s.dcsCode = 754;
    s.dcsInverted = true;
    const QStringList lines = settingsLines(s);
    EXPECT_EQ(lines.mid(lines.size() - 4),
              (QStringList{"SELCALL=EIA", "SELCALLCALL=0000000000000000", "SOFTEDGES=7", "DCS=754I"}));
    RecordingTarget target;
    applySettingsLines(lines, target);
    EXPECT_EQ(target.calls.mid(target.calls.size() - 4),
              (QStringList{"Selcall EIA", "Call 0000000000000000", "SoftEdges 7", "Dcs 754I"}));
}
