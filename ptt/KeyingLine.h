#pragma once
// The transmitter's key as the tone session drives it: asked to key or release, answering later (a key
// can take tens of milliseconds, or fail), on the UI thread.
#include <QObject>
#include <QString>

#include <cstdint>

class KeyingLine : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // A keying method is set: a playback waits for the key before it sounds.
    virtual bool keys() const = 0;
    // The method as the user wrote it, for messages.
    virtual QString methodText() const = 0;
    // Asks for the key on or off; keyAnswered follows, once per request, in order.
    virtual void requestKey(bool on) = 0;

signals:
    // `atNs`: when the port took the request, on the steady clock. `error` says why it failed.
    void keyAnswered(bool on, bool ok, std::int64_t atNs, const QString& error);
    // The port stopped answering while keyed (the rig or rigctld gone, the port unplugged).
    void lost(const QString& error);
};
