/*
 * Chooses the class that drives a method: a null pointer for no keying, SerialLinePttPort for
 * inverted RTS or DTR, HamlibPttPort for the rest.
 */
#include "ptt/MakePttPort.h"

#include "ptt/HamlibPttPort.h"
#include "ptt/SerialLinePttPort.h"

std::unique_ptr<PttPort> makePttPort(const PttMethod& method) {
    switch (method.kind) {
    case PttMethod::Kind::None:
        return nullptr;
    case PttMethod::Kind::Rts:
    case PttMethod::Kind::Dtr:
        // HamlibPttPort does not look at the inverted flag for RTS and DTR.
        if (method.inverted) {
            const auto line = method.kind == PttMethod::Kind::Rts ? SerialLinePttPort::Line::Rts
                                                                  : SerialLinePttPort::Line::Dtr;
            return std::make_unique<SerialLinePttPort>(method.device, line);
        }
        break;
    default:
        break;
    }
    return std::make_unique<HamlibPttPort>(method);
}
