#pragma once
// The real keying line: a PttPort driven on a thread of its own, so that a port that takes its time
// (a network rig, a slow serial adapter) never holds up the window or the sound. While keyed, the port
// is asked for its state twice a second, so a rig that has gone is noticed during a long tone.
//
// Requests go to the keying thread, and answers come back, through queues under one std::mutex: the
// keying thread is woken by a condition variable, the owner's thread by an eventfd that its event loop
// watches. No data crosses in Qt's event queue, so ThreadSanitizer sees every hand-off.
#include "ptt/KeyingLine.h"
#include "ptt/PttMethod.h"

#include <memory>
#include <thread>

class QSocketNotifier;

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
    struct Channel; // the queues both threads share
    static void serve(const std::shared_ptr<Channel>& channel); // the keying thread
    void takeAnswers(); // on the owner's thread, when the keying thread has answered

    PttMethod method_;
    std::shared_ptr<Channel> channel_; // shared with the keying thread, which may outlive this object
    QSocketNotifier* answersReady_ = nullptr;
    std::thread thread_;
    bool shutDown_ = false;
};
