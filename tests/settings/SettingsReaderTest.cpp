/*
 * Feeds lines to applySettingsLines and compares the complete list of calls that reach a
 * RecordingTarget, so a surplus call fails a case just as a missing one does. Lines take effect in
 * file order, and a repeated key makes its call again. The key ends at the first equals sign and
 * must match in case and blanks; what follows is the value, further equals signs included.
 */
#include "settings/SettingsReader.h"
#include "RecordingTarget.h"

#include <gtest/gtest.h>

// Bad values are treated in three ways. A window position that is no number is skipped. Tone
// length, spacing, levels and correction are brought into range or given a fixed value: LTONE=5000
// becomes 2000, LTONE=-1 becomes 0 and LTONE=abc becomes 500. From the keying lines on, a bad
// value makes no call, so the current one stays: PTTLEAD=2001 is ignored, not cut to 2000.
TEST(SettingsReader, Table) {
    struct Case {
        QStringList lines;
        QStringList calls;
    };
    // LEFT and RIGHT untick only on the exact text 0; "00" and " 0" do nothing. Preset numbers are
    // read as numbers, so EDDTMF03 and EDDTMF$4 mean presets 3 and 4, and a number outside 1 to 10
    // is dropped. Some values come out completed: rigctld:localhost gains port 4532,
    // cm108:/dev/hidraw0 gains :3, and DCS=23 becomes 023N. A call may have 16 digits; the row
    // with 17 is ignored.
    const Case cases[] = {
        {{}, {}},
        {{"[Pelmora V1.1.2 DX]"}, {}},
        {{"POSL=  197", "POST=-5", "POSH=360", "POSW=668"},
         {"Left 197", "Top -5", "Height 360", "Width 668"}},
        {{"POSL=x", "POST=", "POSH=2147483648", "POSW=$1F", "POSL=0x1F"}, {"Width 31", "Left 31"}},
        {{"posl=197", "POSL =197", " POSL=197", "=POSL=197", "POSL197", ""}, {}},
        {{"FTONE=1=2", "FTONE=", "FTONE= 88.5 "}, {"FreeTone 1=2", "FreeTone ", "FreeTone  88.5 "}},
        {{"LTONE=5000", "LTONE=abc", "LTONE=-1", "LTONE=250"},
         {"ToneLength 2000", "ToneLength 500", "ToneLength 0", "ToneLength 250"}},
        {{"LSPACING=3000", "LSPACING=", "LSPACING=100"}, {"Spacing 2000", "Spacing 0", "Spacing 100"}},
        {{"LEFT=false", "LEFT=00", "LEFT= 0", "LEFT=1", "RIGHT=no", "LEFT=0", "RIGHT=0"},
         {"UntickLeft", "UntickRight"}},
        {{"LLEVEL=10", "RLEVEL=12"}, {"LeftLevel 10", "RightLevel 12"}},
        {{"LLEVEL=27", "RLEVEL=-3", "LLEVEL=?"}, {"LeftLevel 26", "RightLevel 0", "LeftLevel 6"}},
        {{"CORFAC=-80", "CORFAC=80", "CORFAC=x", "CORFAC=-7"},
         {"Correction -50", "Correction 50", "Correction 0", "Correction -7"}},
        {{"CBDTMF=0", "CBDTMF=11", "CBDTMF=two", "CBDTMF=-1"},
         {"PresetNone", "PresetNone", "PresetNone", "PresetNone"}},
        {{"CBDTMF=2", "CBDTMF=$A"}, {"TickPreset 2", "TickPreset 10"}},
        {{"EDDTMF10=*#0", "EDDTMF0=1", "EDDTMF11=1", "EDDTMF=1", "EDDTMFx=1", "eddtmf1=1"}, {"Preset10 *#0"}},
        {{"EDDTMF1=", "EDDTMF 2=12=3", "EDDTMF03=A", "EDDTMF$4=B"},
         {"Preset1 ", "Preset2 12=3", "Preset3 A", "Preset4 B"}},
        {{"DEVICE=Radio Interface", "DEVICE=", "DEVICE= USB Audio  ", "DEVICE=a=b=", "DEVICE=Carte « radio » ü"},
         {"Device Radio Interface", "Device ", "Device  USB Audio  ", "Device a=b=", "Device Carte « radio » ü"}},
        {{"device=x", "DEVICE =x", " DEVICE=x", "DEVICEx"}, {}},
        // The keying: each good value applied as read, each bad line ignored (the current value stays).
        {{"PTT=rigctld:localhost", "PTT=none", "PTT=", "PTT=-rts:/dev/ttyUSB0", "PTT=rig:1035:/dev/ttyUSB1:9600",
          "PTT=cm108:/dev/hidraw0", "PTT=-gpio:17"},
         {"Ptt rigctld:localhost:4532", "Ptt none", "Ptt none", "Ptt -rts:/dev/ttyUSB0", "Ptt rig:1035:/dev/ttyUSB1:9600",
          "Ptt cm108:/dev/hidraw0:3", "Ptt -gpio:17"}},
        {{"PTT=bogus", "PTT=rig:abc:/dev/ttyS0", "PTT=cm108:/dev/hidraw0:9", "PTT=rigctld:", "PTT=rts:", "PTT=gpio:x",
          "PTT=None", "ptt=none", "PTT =none"},
         {}},
        {{"PTTLEAD=0", "PTTLEAD=2000", "PTTTAIL=0", "PTTTAIL=2000", "PTTTAIL= 50", "TXTIMEOUT=0", "TXTIMEOUT=86400"},
         {"LeadIn 0", "LeadIn 2000", "Tail 0", "Tail 2000", "Tail 50", "Timeout 0", "Timeout 86400"}},
        {{"PTTLEAD=2001", "PTTLEAD=-1", "PTTLEAD=1.5", "PTTLEAD=", "PTTLEAD=abc", "PTTTAIL=2001", "PTTTAIL=-1",
          "PTTTAIL=100ms", "TXTIMEOUT=86401", "TXTIMEOUT=-5", "TXTIMEOUT=3 min", "TXTIMEOUT=2147483648",
          "pttlead=100", "PTTLEAD =100"},
         {}},
        // The five-tone call and the soft edges: good values as read, bad lines ignored.
        {{"SELCALL=CCIR2", "SELCALL=zvei3", "SELCALLCALL=0123456789012345", "SELCALLCALL=", "SOFTEDGES=0",
          "SOFTEDGES=10", "DCS=754I", "DCS=23", "DCS=131n"},
         {"Selcall CCIR2", "Selcall ZVEI3", "Call 0123456789012345", "Call ", "SoftEdges 0", "SoftEdges 10", "Dcs 754I",
          "Dcs 023N", "Dcs 131N"}},
        {{"SELCALL=ZVEI4", "SELCALL=", "SELCALLCALL=12a45", "SELCALLCALL=01234567890123456", "SELCALLCALL= 123",
          "SOFTEDGES=11", "SOFTEDGES=-1", "SOFTEDGES=5ms", "selcall=ZVEI1", "DCS=024N", "DCS=023X", "DCS=", "DCS= 023"},
         {}},
    };
    for (const Case& c : cases) {
        // A new target for each case keeps the calls of earlier rows out of the comparison.
        RecordingTarget target;
        applySettingsLines(c.lines, target);
        EXPECT_EQ(target.calls, c.calls) << c.lines.join(" | ").toStdString();
    }
}

// The sub-tone and the CW identification: each good line applied as read, each bad one ignored (no call: the
// value before it stays).
TEST(SettingsReader, SubToneAndCwLines) {
    struct Case {
        QString line;
        QString call; // empty: ignored
    };
    // The accepted ends of each number range stand beside the first values outside it: 0 and 30
    // against -1 and 31 for the sub-tone level, 5 and 50 against 4 and 51 for CWWPM. A blank
    // before the value spoils SUBTONE and TURNOFF, though PTTTAIL in the table above accepts one.
    const Case cases[] = {
        {"SUBTONE=", "SubTone "},
        {"SUBTONE=88.5", "SubTone 88.5"},
        {"SUBTONE=100", "SubTone 100.0"},
        {"SUBTONE=254.1", "SubTone 254.1"},
        {"SUBTONE=023N", "SubTone 023N"},
        {"SUBTONE=754i", "SubTone 754I"},
        {"SUBTONE=88.6", ""},
        {"SUBTONE=024N", ""},
        {"SUBTONE= 88.5", ""},
        {"SUBTONE=CTCSS", ""},
        {"SUBTONELEVEL=0", "SubToneLevel 0"},
        {"SUBTONELEVEL=30", "SubToneLevel 30"},
        {"SUBTONELEVEL=31", ""},
        {"SUBTONELEVEL=-1", ""},
        {"SUBTONELEVEL=12dB", ""},
        {"SUBTONELEVEL=", ""},
        {"TURNOFF=0", "TurnOff 0"},
        {"TURNOFF=1", "TurnOff 1"},
        {"TURNOFF=2", ""},
        {"TURNOFF=yes", ""},
        {"TURNOFF=", ""},
        {"TURNOFF= 1", ""},
        {"CWTEXT=", "CwText "},
        {"CWTEXT=F4XYZ/P QRV?", "CwText F4XYZ/P QRV?"},
        {"CWTEXT=de f4xyz ,.=", "CwText de f4xyz ,.="},
        {"CWTEXT=F4XYZ!", ""},
        {"CWTEXT=F4XYZ\tK", ""},
        {"CWTEXT=CQ é", ""},
        {"CWWPM=5", "CwWpm 5"},
        {"CWWPM=50", "CwWpm 50"},
        {"CWWPM=4", ""},
        {"CWWPM=51", ""},
        {"CWWPM=fast", ""},
        {"CWPITCH=300", "CwPitch 300"},
        {"CWPITCH=3000", "CwPitch 3000"},
        {"CWPITCH=299", ""},
        {"CWPITCH=3001", ""},
        {"CWPITCH=800Hz", ""},
        {"CWAUTO=0", "CwAuto 0"},
        {"CWAUTO=120", "CwAuto 120"},
        {"CWAUTO=121", ""},
        {"CWAUTO=-1", ""},
        {"CWAUTO=off", ""},
        {"cwauto=10", ""},
        {"CWAUTO =10", ""},
    };
    for (const Case& c : cases) {
        RecordingTarget target;
        applySettingsLines({c.line}, target);
        // An empty call means that nothing may be recorded. A key with an accepted empty value
        // differs from that: it is recorded as its word and a blank, such as "CwText ".
        EXPECT_EQ(target.calls, c.call.isEmpty() ? QStringList() : QStringList{c.call}) << c.line.toStdString();
    }
}
