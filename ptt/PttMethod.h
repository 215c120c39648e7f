#pragma once
// How the transmitter is keyed, as the user writes it (in the settings file, on the command line and in
// the Transmitter dialog):
//   none                       no keying (VOX, or keyed by hand)
//   rigctld:HOST[:PORT]        a running rigctld (Hamlib's network rig); port 4532 when left out
//   rig:MODEL:DEVICE[:BAUD]    CAT keying of a radio model Hamlib knows, on a serial device
//   rts:DEVICE  dtr:DEVICE     a serial line raised to key; -rts:DEVICE, -dtr:DEVICE keyed by the line low
//   cm108:HIDRAW[:GPIO]        a GPIO pin (1..8, 3 when left out) of a CM108/CM119 USB sound card
//   gpio:N  -gpio:N            a GPIO line (sysfs number), high or low to key
#include <QString>

#include <optional>

struct PttMethod {
    enum class Kind { None, Rigctld, Rig, Rts, Dtr, Cm108, Gpio };
    static constexpr int kDefaultRigctldPort = 4532;
    static constexpr int kDefaultCm108Gpio = 3;

    Kind kind = Kind::None;
    bool inverted = false; // rts, dtr and gpio: keyed by the line going low
    QString host;          // rigctld
    int port = kDefaultRigctldPort;
    int model = 0;         // rig: Hamlib's model number
    QString device;        // rig, rts, dtr: the serial device; cm108: the hidraw device
    int baud = 0;          // rig: 0 keeps the model's own rate
    int gpio = kDefaultCm108Gpio; // cm108: the pin; gpio: the line number

    bool keys() const { return kind != Kind::None; }
    friend bool operator==(const PttMethod&, const PttMethod&) = default;
};

// The method `text` names, or nullopt with `error` saying in one line what is wrong with it. An empty
// text is "none".
std::optional<PttMethod> parsePttMethod(const QString& text, QString* error = nullptr);

// The text that parsePttMethod reads back as `method`.
QString pttMethodText(const PttMethod& method);
