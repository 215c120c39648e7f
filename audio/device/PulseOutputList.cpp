/*
 * Runs a private PulseAudio main loop on the calling thread until the sink list is complete, the
 * connection fails or the time is up. Once the context is ready, contextState sends both requests,
 * and their callbacks fill the Listing on the caller's stack that the loop watches. A complete
 * list then goes through nameSinks for its names and order.
 */
#include "audio/device/PulseOutputList.h"

#include <pulse/pulseaudio.h>

#include <chrono>
#include <string>

namespace {

struct Listing {
    bool done = false;
    bool failed = false;
    std::string defaultSink;
    std::vector<PulseSink> sinks;
};

void dropOperation(pa_operation* operation) {
    // Giving up the reference does not cancel the request: its callback still comes.
    if (operation != nullptr) pa_operation_unref(operation);
}

void serverInfo(pa_context*, const pa_server_info* info, void* user) {
    if (info != nullptr && info->default_sink_name != nullptr)
        static_cast<Listing*>(user)->defaultSink = info->default_sink_name;
}

void sinkInfo(pa_context*, const pa_sink_info* info, int eol, void* user) {
    auto* listing = static_cast<Listing*>(user);
    // Negative means the request failed, positive marks the end of the list and carries no sink,
    // and zero brings one sink.
    if (eol < 0) {
        listing->failed = true;
    } else if (eol > 0) {
        listing->done = true;
    } else if (info != nullptr) {
        listing->sinks.push_back(PulseSink{info->name, info->description != nullptr ? info->description : "", {}, false});
    }
}

// Both questions go out together; the sinks' answer comes after the default's.
void contextState(pa_context* context, void* user) {
    auto* listing = static_cast<Listing*>(user);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        dropOperation(pa_context_get_server_info(context, &serverInfo, listing));
        dropOperation(pa_context_get_sink_info_list(context, &sinkInfo, listing));
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        listing->failed = true;
        break;
    default:
        break;
    }
}

} // namespace

std::optional<std::vector<PulseSink>> listPulseOutputs(int timeoutMs) {
    pa_mainloop* mainloop = pa_mainloop_new();
    if (mainloop == nullptr) return std::nullopt;
    Listing listing;
    pa_context* context = pa_context_new(pa_mainloop_get_api(mainloop), "Pelmora");
    if (context != nullptr) {
        pa_context_set_state_callback(context, &contextState, &listing);
        // Without autospawn, asking for the list does not start a server that is not running.
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) listing.failed = true;
        // Each round waits at most for what is left of the time, so a server that never answers costs
        // timeoutMs and no more.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!listing.done && !listing.failed) {
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline -
                                                                                     std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            if (pa_mainloop_prepare(mainloop, static_cast<int>(left.count())) < 0 || pa_mainloop_poll(mainloop) < 0 ||
                pa_mainloop_dispatch(mainloop) < 0)
                break;
        }
        // Disconnecting changes the context's state, which would call contextState once more.
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    pa_mainloop_free(mainloop);
    // Only the end marker sets done, so a list cut short by a timeout or failure is dropped, while
    // a server with no sinks still yields an empty list.
    if (!listing.done) return std::nullopt;
    return nameSinks(std::move(listing.sinks), listing.defaultSink);
}
