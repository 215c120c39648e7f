#include "tools/StderrMessages.h"

#include <QRegularExpression>
#include <QStringList>

#include <cstdio>

QString oneLine(const QString& text) {
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
    QStringList parts = text.split(lineBreaks, Qt::SkipEmptyParts);
    for (QString& part : parts)
        part = part.trimmed();
    parts.removeAll(QString());
    return parts.join(QStringLiteral(": "));
}

void StderrMessages::write(const QString& text) const {
    std::fprintf(stderr, "%s: %s\n", program_.toLocal8Bit().constData(), oneLine(text).toLocal8Bit().constData());
    std::fflush(stderr);
}

bool StderrMessages::confirm(const QString& text) {
    write(text + QStringLiteral(" no"));
    return false;
}

void StderrMessages::problem(const QString& text) {
    // The first problem ends the run; what follows from it (a key that fails after its port would not
    // open) says nothing new.
    if (problemReported_) return;
    write(text);
    problemReported_ = true;
    if (onProblem) onProblem();
}
