#pragma once
// The real keying line: a PttPort driven on a thread of its own, so that a port that takes its time
// (a network rig, a slow serial adapter) never holds up the window or the sound. While keyed, the port
// is asked for its state twice a second, so a rig that has gone is noticed during a long tone.
#include "ptt/KeyingLine.h"
#include "ptt/PttMethod.h"

#include <memory>

class QThread;
class KeyingWorker;

class KeyingThread final : public KeyingLine {
    Q_OBJECT
public:
    explicit KeyingThread(QObject* parent = nullptr);
    ~KeyingThread() override; // releases and closes the port (see shutdown)

    const PttMethod& method() const override { return method_; }
    void setMethod(const PttMethod& method) override;
    void requestKey(bool on) override;
    // The port in use is closed meanwhile and opened again afterwards.
    void testKey(const PttMethod& method, int ms) override;
    // Releases and closes the port, waiting at most `maxWaitMs` for it; afterwards nothing keys.
    void shutdown(int maxWaitMs = 3000);

private:
    PttMethod method_;
    QThread* thread_ = nullptr;
    KeyingWorker* worker_ = nullptr;
    bool shutDown_ = false;
};
