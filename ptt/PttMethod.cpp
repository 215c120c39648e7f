/*
 * Turns the text form of a keying method into a PttMethod and back. The parser splits at the first
 * colon, picks a branch by the name before it and fills only the fields that kind uses, so the
 * others keep their defaults. That matters because equality compares every field. A text that
 * breaks a rule goes through refuse, which drops the half-filled method. The writer must stay in
 * step with the parser: a change to one form needs the matching change in the other.
 */
#include "ptt/PttMethod.h"

#include <QStringList>

namespace {

// A whole decimal number within min..max, nothing else around it.
std::optional<int> wholeNumber(const QString& text, int min, int max) {
    if (text.isEmpty()) return std::nullopt;
    // toLongLong alone would also accept a sign or surrounding spaces, such as "+5".
    for (QChar c : text)
        if (c < u'0' || c > u'9') return std::nullopt;
    bool ok = false;
    // Parsed in 64 bits so that the range is checked before narrowing to int; a number too long
    // even for that clears ok.
    const qlonglong value = text.toLongLong(&ok);
    if (!ok || value < min || value > max) return std::nullopt;
    return static_cast<int>(value);
}

// Lets a caller report and return in one statement; a null error pointer just drops the message.
std::optional<PttMethod> refuse(QString* error, const QString& problem) {
    if (error) *error = problem;
    return std::nullopt;
}

} // namespace

std::optional<PttMethod> parsePttMethod(const QString& text, QString* error) {
    PttMethod method;
    if (text.isEmpty() || text == u"none") return method;
    const qsizetype colon = text.indexOf(u':');
    const QString name = colon < 0 ? text : text.left(colon);
    const QString rest = colon < 0 ? QString() : text.mid(colon + 1);
    const QString shown = u'"' + text + u'"';

    if (name == u"rigctld") {
        // The port follows the last colon, so a host may be written host:port or [v6 address]:port.
        const qsizetype portColon = rest.lastIndexOf(u':');
        const bool bracketed = rest.startsWith(u'[');
        // In "[::1]" the last colon is inside the address and follows another colon, so there is
        // no port; in "[::1]:4532" it follows the bracket. A bracketed text has its bracket at
        // index 0, so portColon - 1 cannot go below 0.
        const bool hasPort = portColon >= 0 && (!bracketed || rest.at(portColon - 1) == u']');
        method.host = hasPort ? rest.left(portColon) : rest;
        // The host is kept without brackets; pttMethodText puts them back. "[]" ends up empty and
        // is refused below.
        if (bracketed && method.host.endsWith(u']')) method.host = method.host.mid(1, method.host.size() - 2);
        if (method.host.isEmpty()) return refuse(error, QStringLiteral("%1: the rigctld host is missing").arg(shown));
        if (hasPort) {
            const auto port = wholeNumber(rest.mid(portColon + 1), 1, 65535);
            if (!port) return refuse(error, QStringLiteral("%1: the port must be 1 to 65535").arg(shown));
            method.port = *port;
        }
        method.kind = PttMethod::Kind::Rigctld;
        return method;
    }
    if (name == u"rig") {
        const QStringList fields = rest.split(u':');
        const auto model = wholeNumber(fields.value(0), 1, 99999999);
        if (!model) return refuse(error, QStringLiteral("%1: the rig model must be Hamlib's model number").arg(shown));
        // The size test comes first because "rig:1" splits into one field and has no fields[1].
        if (fields.size() < 2 || fields[1].isEmpty())
            return refuse(error, QStringLiteral("%1: the rig's serial device is missing").arg(shown));
        if (fields.size() > 3) return refuse(error, QStringLiteral("%1: too many fields").arg(shown));
        // With no third field baud stays 0, and HamlibPttPort then leaves the serial speed unset.
        if (fields.size() == 3) {
            const auto baud = wholeNumber(fields[2], 1, 10000000);
            if (!baud) return refuse(error, QStringLiteral("%1: the baud rate must be a number").arg(shown));
            method.baud = *baud;
        }
        method.kind = PttMethod::Kind::Rig;
        method.model = *model;
        method.device = fields[1];
        return method;
    }
    // The minus is taken off only for the rts, dtr and gpio comparisons. The others compare the
    // full name, so "-cm108" falls through to the unknown method error.
    const bool inverted = name.startsWith(u'-');
    const QString line = inverted ? name.mid(1) : name;
    if (line == u"rts" || line == u"dtr") {
        if (rest.isEmpty()) return refuse(error, QStringLiteral("%1: the serial device is missing").arg(shown));
        method.kind = line == u"rts" ? PttMethod::Kind::Rts : PttMethod::Kind::Dtr;
        method.inverted = inverted;
        method.device = rest;
        return method;
    }
    if (line == u"gpio") {
        const auto number = wholeNumber(rest, 0, 100000);
        if (!number) return refuse(error, QStringLiteral("%1: the GPIO line must be a number").arg(shown));
        method.kind = PttMethod::Kind::Gpio;
        method.inverted = inverted;
        method.gpio = *number;
        return method;
    }
    if (name == u"cm108") {
        // Splits at the last colon: "/dev/hidraw0:4" gives that device and pin 4, while
        // "/dev/hidraw0" keeps the default pin 3.
        const qsizetype pinColon = rest.lastIndexOf(u':');
        method.device = pinColon < 0 ? rest : rest.left(pinColon);
        if (method.device.isEmpty()) return refuse(error, QStringLiteral("%1: the hidraw device is missing").arg(shown));
        if (pinColon >= 0) {
            const auto pin = wholeNumber(rest.mid(pinColon + 1), 1, 8);
            if (!pin) return refuse(error, QStringLiteral("%1: the CM108 GPIO must be 1 to 8").arg(shown));
            method.gpio = *pin;
        }
        method.kind = PttMethod::Kind::Cm108;
        return method;
    }
    return refuse(error, QStringLiteral("%1: unknown keying method (none, rigctld, rig, rts, dtr, -rts, -dtr, "
                                        "cm108, gpio, -gpio)")
                             .arg(shown));
}

QString pttMethodText(const PttMethod& method) {
    const QString minus = method.inverted ? QStringLiteral("-") : QString();
    switch (method.kind) {
    case PttMethod::Kind::None:
        return QStringLiteral("none");
    case PttMethod::Kind::Rigctld: {
        // A colon in the host marks a v6 address, which needs brackets so that its own colons are
        // not read as the one before the port.
        const QString host = method.host.contains(u':') ? u'[' + method.host + u']' : method.host;
        return QStringLiteral("rigctld:%1:%2").arg(host).arg(method.port);
    }
    case PttMethod::Kind::Rig:
        // A baud of 0 is left out, since the parser accepts only 1 and up; the missing field reads
        // back as 0.
        return QStringLiteral("rig:%1:%2").arg(method.model).arg(method.device) +
               (method.baud > 0 ? QStringLiteral(":%1").arg(method.baud) : QString());
    case PttMethod::Kind::Rts:
        return minus + QStringLiteral("rts:") + method.device;
    case PttMethod::Kind::Dtr:
        return minus + QStringLiteral("dtr:") + method.device;
    case PttMethod::Kind::Cm108:
        return QStringLiteral("cm108:%1:%2").arg(method.device).arg(method.gpio);
    case PttMethod::Kind::Gpio:
        return minus + QStringLiteral("gpio:%1").arg(method.gpio);
    }
    // Reached only if kind holds a value outside the enumerators, all of which return above.
    return QStringLiteral("none");
}
