#include "app/MainForm.h"
#include "app/Pictures.h"

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // The application's name, not a display name: Qt would append a display name to the caption.
    QApplication::setApplicationName(QStringLiteral("Pelmora"));
    QApplication::setDesktopFileName(QStringLiteral("pelmora"));
    // The window is laid out in fixed pixels; Fusion draws the small controls as designed everywhere.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
    QApplication::setWindowIcon(AppIcon());
    TForm1 form;
    form.show();
    return QApplication::exec();
}
