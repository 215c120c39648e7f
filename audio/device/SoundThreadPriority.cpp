#include "audio/device/SoundThreadPriority.h"

#include <sched.h>

namespace {

// Low among real-time priorities, as desktop sound clients take: above every ordinary thread, below the
// sound server's own threads.
constexpr int kPriority = 5;

} // namespace

void raiseSoundThreadPriority() {
    sched_param param{};
    param.sched_priority = kPriority;
    // On Linux, pid 0 is the calling thread alone.
    (void)sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &param);
}
