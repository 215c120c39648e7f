#pragma once
// The transmitter's key as the tone session drives it: asked to key or release, answering later (a key
// can take tens of milliseconds, or fail), on the UI thread.
#include "ptt/PttMethod.h"

#include <QObject>
#include <QString>

#include <cstdint>

class KeyingLine : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // A keying method is set: a playback waits for the key before it sounds.
    bool keys() const { return method().keys(); }
    // The method as the user wrote it, for messages.
    QString methodText() const { return pttMethodText(method()); }
    virtual const PttMethod& method() const = 0;
    // Releases and closes the port in use, then opens the one for `method` and forces it to "not keyed";
    // a port that cannot be opened is reported by portFailed (and tried again at the next key).
    virtual void setMethod(const PttMethod& method) = 0;
    // Asks for the key on or off; keyAnswered follows, once per request, in order.
    virtual void requestKey(bool on) = 0;
    // Keys `method` for `ms` with no tone and reads the key back; testAnswered says how it went.
    virtual void testKey(const PttMethod& method, int ms) = 0;

signals:
    // `atNs`: when the port took the request, on the steady clock. `error` says why it failed.
    void keyAnswered(bool on, bool ok, std::int64_t atNs, const QString& error);
    // The port stopped answering while keyed (the rig or rigctld gone, the port unplugged).
    void lost(const QString& error);
    void portFailed(const QString& error);
    void testAnswered(bool ok, const QString& text);
};
