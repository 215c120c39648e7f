#include "audio/device/SoundStream.h"

#include "audio/DeviceErrorText.h"

#include <QLocale>

QString streamErrorText(StreamError error, const QString& detail) {
    // The short texts users of the program know; the sound system's own words follow when it gave any.
    QString text;
    switch (error) {
    case StreamError::NoServer:
    case StreamError::Lost:
        text = QString::fromLatin1(deviceErrorText(6)); // "no device driver present"
        break;
    case StreamError::NoOutput:
        text = QStringLiteral("no sound output");
        break;
    case StreamError::NoSuchOutput:
        text = QString::fromLatin1(deviceErrorText(2)); // "device ID out of range"
        break;
    case StreamError::Busy:
        text = QString::fromLatin1(deviceErrorText(4)); // "device already allocated"
        break;
    case StreamError::BadFormat:
        return QStringLiteral("Sorry, your sound card does not accept the mode\r\nstereo, 16-bit, ") +
               QLocale().toString(44.1, 'g', QLocale::FloatingPointShortest) + QStringLiteral("KHz audio");
    case StreamError::NotAnswering:
        text = QStringLiteral("the sound server does not answer");
        break;
    case StreamError::Failed:
        text = QString::fromLatin1(deviceErrorText(1)); // "unspecified error"
        break;
    }
    if (!detail.isEmpty()) text += QStringLiteral(" (") + detail + QLatin1Char(')');
    return text;
}
