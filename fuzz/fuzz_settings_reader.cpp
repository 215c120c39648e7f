// Any bytes as a settings file: decoding, line splitting and applying every line must neither crash
// nor hand the window a value outside its control's range, and writing the lines back must read back
// as the same lines in the same encoding.
#include "settings/LineList.h"
#include "settings/SettingsNumber.h"
#include "settings/SettingsReader.h"

#include <cstddef>
#include <cstdint>

namespace {
void Require(bool condition) {
    if (!condition) __builtin_trap();
}

class CheckingTarget : public SettingsTarget {
  public:
    void SetWindowLeft(int) override {}
    void SetWindowTop(int) override {}
    void SetWindowHeight(int) override {}
    void SetWindowWidth(int) override {}
    void SetFreeToneText(const QString&) override {}
    void SetToneLength(int ms) override { Require(ms >= 0 && ms <= 2000); }
    void SetSpacing(int ms) override { Require(ms >= 0 && ms <= 2000); }
    void UntickLeft() override {}
    void UntickRight() override {}
    void SetLeftLevel(int p) override { Require(p >= 0 && p <= 26); }
    void SetRightLevel(int p) override { Require(p >= 0 && p <= 26); }
    void SetCorrection(int c) override { Require(c >= -50 && c <= 50); }
    void SetSelectedPresetNone() override {}
    void TickPreset(int n) override { Require(n >= 1 && n <= 10); }
    void SetPresetText(int n, const QString&) override { Require(n >= 1 && n <= 10); }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const LineList list = LineList::FromBytes(bytes);
    CheckingTarget target;
    ApplySettingsLines(list.lines, target);

    const LineList again = LineList::FromBytes(list.ToBytes());
    Require(again.encoding == list.encoding);
    Require(again.lines == list.lines);

    for (const QString& line : list.lines) {
        const qsizetype equals = line.indexOf(u'=');
        if (const auto v = SettingsNumber(QStringView(line).sliced(equals + 1)))
            Require(SettingsNumber(QString::number(*v)) == v);
    }
    return 0;
}
