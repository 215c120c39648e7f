#include "app/Pictures.h"

#include <QStyle>

// The pictures are compiled into the static UI library; this pulls them into every program that
// draws them.
static void loadPictureResources() {
    static const bool loaded = [] {
        Q_INIT_RESOURCE(pelmora);
        return true;
    }();
    (void)loaded;
}

QPixmap ledPicture(bool lit) {
    loadPictureResources();
    return QPixmap(lit ? QStringLiteral(":/pelmora/led_on.xpm") : QStringLiteral(":/pelmora/led_off.xpm"));
}

QIcon appIcon() {
    loadPictureResources();
    QIcon icon;
    for (int size : {16, 20, 24, 32, 40, 48, 64})
        icon.addFile(QStringLiteral(":/pelmora/icons/pelmora-%1.png").arg(size), QSize(size, size));
    return icon;
}

QIcon abortIcon(QStyle* style) {
    for (auto which : {QStyle::SP_DialogAbortButton, QStyle::SP_BrowserStop, QStyle::SP_DialogCancelButton}) {
        QIcon icon = style->standardIcon(which);
        if (!icon.isNull()) return icon;
    }
    return {};
}
