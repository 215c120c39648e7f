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
                                         "DEVICE=\r\n"));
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
                                         "RightLevel 26", "Correction -50", "Preset10 99", "Device "}));
}

// The sound card's name is the file's last line and reads back exactly, whatever it holds, in every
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
            EXPECT_EQ(lines.last(), "DEVICE=" + name);
            const LineList file = LineList::fromBytes(LineList{lines, encoding}.toBytes());
            RecordingTarget target;
            applySettingsLines(file.lines, target);
            ASSERT_FALSE(target.calls.isEmpty());
            EXPECT_EQ(target.calls.last(), "Device " + name) << static_cast<int>(encoding);
            EXPECT_EQ(target.calls.count("Device " + name), 1);
        }
    }
}
