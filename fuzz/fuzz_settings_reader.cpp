// Any bytes as a settings file: decoding, line splitting and applying every line must neither crash
// nor hand the window a value outside its control's range, and writing the lines back must read back
// as the same lines in the same encoding.
#include "settings/LineList.h"
#include "settings/SettingsNumber.h"
#include "settings/SettingsReader.h"
#include "audio/SoftEdges.h"
#include "tones/DcsCodes.h"
#include "tones/SelcallCall.h"

#include <cstddef>
#include <cstdint>

namespace {
// A trap ends the process in every build, where an assert would vanish under NDEBUG, so a broken
// rule shows up as a crash for the fuzzer to record.
void require(bool condition) {
    if (!condition) __builtin_trap();
}

// Receives what applySettingsLines makes of the lines. A setter with a bounded value traps when it
// is out of range, bounds included; the empty ones accept whatever comes.
class CheckingTarget : public SettingsTarget {
  public:
    void setWindowLeft(int) override {}
    void setWindowTop(int) override {}
    void setWindowHeight(int) override {}
    void setWindowWidth(int) override {}
    void setFreeToneText(const QString&) override {}
    void setToneLength(int ms) override { require(ms >= 0 && ms <= 2000); }
    void setSpacing(int ms) override { require(ms >= 0 && ms <= 2000); }
    void untickLeft() override {}
    void untickRight() override {}
    void setLeftLevel(int p) override { require(p >= 0 && p <= 26); }
    void setRightLevel(int p) override { require(p >= 0 && p <= 26); }
    void setCorrection(int c) override { require(c >= -50 && c <= 50); }
    void setSelectedPresetNone() override {}
    void tickPreset(int n) override { require(n >= 1 && n <= 10); }
    void setPresetText(int n, const QString&) override { require(n >= 1 && n <= 10); }
    void setOutputDevice(const QString&) override {}
    // The parser returns an optional, so a text it refuses compares unequal and traps too.
    // Equality covers every field, including those the method's kind does not use.
    void setKeyingMethod(const PttMethod& method) override { require(parsePttMethod(pttMethodText(method)) == method); }
    void setKeyLeadIn(int ms) override { require(ms >= 0 && ms <= 2000); }
    void setKeyTail(int ms) override { require(ms >= 0 && ms <= 2000); }
    void setKeyTimeout(int s) override { require(s >= 0 && s <= 86400); }
    void setSelcallStandard(const SelcallStandard& standard) override {
        // Compares addresses, not contents: the standard handed over must be the very object that
        // a lookup by its name finds.
        require(selcallStandardNamed(QString::fromLatin1(standard.name)) == &standard);
    }
    void setSelcallCall(const QString& digits) override {
        // No digits at all is allowed; otherwise the problem text must be empty.
        require(digits.isEmpty() || selcallDigitsProblem(digits).isEmpty());
    }
    void setSoftEdges(int ms) override { require(ms >= 0 && ms <= kMaxSoftEdgeMs); }
    void setDcsCode(int code, bool) override { require(isDcsCode(code)); }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const LineList list = LineList::fromBytes(bytes);
    CheckingTarget target;
    applySettingsLines(list.lines, target);

    // Compares decoded lists, not bytes, so toBytes need not reproduce the fuzzer's input exactly.
    const LineList again = LineList::fromBytes(list.toBytes());
    require(again.encoding == list.encoding);
    require(again.lines == list.lines);

    for (const QString& line : list.lines) {
        const qsizetype equals = line.indexOf(u'=');
        // Without an equals sign indexOf gives -1, so the slice starts at 0 and the whole line is
        // tried. For "a=5" it starts at 2 and leaves "5"; a trailing equals sign leaves an empty
        // view, which is still a valid slice.
        if (const auto v = settingsNumber(QStringView(line).sliced(equals + 1)))
            require(settingsNumber(QString::number(*v)) == v);
    }
    return 0;
}
