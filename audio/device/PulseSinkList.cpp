/*
 * Names the sinks, finds the one a stored name means, and keeps the latest list behind a mutex, so
 * that one thread can replace it while another reads.
 */
#include "audio/device/PulseSinkList.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

std::string longName(const PulseSink& sink) { return sink.description + " (" + sink.sinkName + ")"; }

} // namespace

std::vector<PulseSink> nameSinks(std::vector<PulseSink> sinks, const std::string& defaultSink) {
    std::map<std::string, int> uses;
    // Every description is counted before any name is chosen: "USB", "USB", "HDMI" give "USB (a)",
    // "USB (b)" and "HDMI" for sinks a, b and c.
    for (PulseSink& sink : sinks) {
        if (sink.description.empty()) sink.description = sink.sinkName;
        ++uses[sink.description];
    }
    for (PulseSink& sink : sinks) {
        sink.shownName = uses[sink.description] > 1 ? longName(sink) : sink.description;
        sink.isDefault = !defaultSink.empty() && sink.sinkName == defaultSink;
    }
    // Stable, so the other sinks keep the server's order.
    std::stable_partition(sinks.begin(), sinks.end(), [](const PulseSink& sink) { return sink.isDefault; });
    return sinks;
}

const PulseSink* findSink(const std::vector<PulseSink>& sinks, const std::string& name) {
    // The shown name first: a description may happen to equal another sink's name.
    for (const PulseSink& sink : sinks)
        if (sink.shownName == name) return &sink;
    for (const PulseSink& sink : sinks)
        if (sink.sinkName == name || longName(sink) == name) return &sink;
    return nullptr;
}

void PulseSinkList::publish(std::vector<PulseSink> sinks) {
    std::lock_guard lock(mutex_);
    sinks_ = std::move(sinks);
}

void PulseSinkList::clear() { publish({}); }

std::vector<PulseSink> PulseSinkList::sinks() const {
    std::lock_guard lock(mutex_);
    return sinks_;
}

std::optional<std::string> PulseSinkList::sinkNameOf(const std::string& name) const {
    std::lock_guard lock(mutex_);
    const PulseSink* sink = findSink(sinks_, name);
    if (sink == nullptr) return std::nullopt;
    // Copied out under the lock, because the found pointer leads into sinks_, which the next
    // publish replaces.
    return sink->sinkName;
}
