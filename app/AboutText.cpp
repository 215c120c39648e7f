/*
 * Builds the text of the About box as one HTML string. The Qt, RtAudio, Hamlib and FFTW versions
 * are asked of the libraries themselves, brought to one "name version" form and joined as lines.
 */
#include "app/AboutText.h"

#include "settings/AppVersion.h"

#include <QCoreApplication>
#include <QStringList>

#include <fftw3.h>
#include <hamlib/rig.h>
#include <rtaudio/RtAudio.h>

QString aboutText() {
    QString hamlib = QString::fromLatin1(hamlib_version);
    // The prefix goes because the list below writes its own name: "Hamlib 4.5" becomes "4.5". A
    // string without the prefix is kept whole.
    if (hamlib.startsWith(QLatin1String("Hamlib "))) hamlib = hamlib.mid(7);
    QString fftw = QString::fromLatin1(fftw_version);
    if (fftw.startsWith(QLatin1String("fftw-"))) fftw = fftw.mid(5);
    const QStringList libraries = {
        QStringLiteral("Qt %1").arg(QString::fromLatin1(qVersion())),
        QStringLiteral("RtAudio %1").arg(QString::fromStdString(RtAudio::getVersion())),
        QStringLiteral("Hamlib %1").arg(hamlib),
        QStringLiteral("FFTW %1").arg(fftw),
    };
    // One arg() call with all five values fills the places in a single pass, so a "%1" inside a
    // value would not be replaced.
    return QStringLiteral("<h3>Pelmora %1</h3><p>%2</p><p>%3</p><p>%4<br>%5</p>")
        .arg(QString::fromLatin1(kAppVersion), QCoreApplication::translate("About", "A tone generator for radio amateurs."),
             QCoreApplication::translate("About",
                                         "Copyright 2026 Pelmora developers. Licence: proprietary; all rights reserved."),
             QCoreApplication::translate("About", "Libraries:"), libraries.join(QStringLiteral("<br>")));
}
