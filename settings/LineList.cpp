/*
 * Converts between a file's bytes and its lines, with one table of byte-order marks serving both
 * directions. Reading strips the mark, decodes the rest and splits it; the encoding found stays in
 * the list, so that writing puts the same mark back. The kind of line end is not kept: a file read
 * with LF is written with CR LF.
 */
#include "settings/LineList.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {
struct Mark {
    LineEncoding encoding;
    QByteArrayView bytes;
    QStringConverter::Encoding codec;
};

// No mark is the beginning of another, so the order of the entries does not matter.
const Mark kMarks[] = {
    {LineEncoding::Utf8Bom, QByteArrayView("\xEF\xBB\xBF", 3), QStringConverter::Utf8},
    {LineEncoding::Utf16LE, QByteArrayView("\xFF\xFE", 2), QStringConverter::Utf16LE},
    {LineEncoding::Utf16BE, QByteArrayView("\xFE\xFF", 2), QStringConverter::Utf16BE},
};

// Null for Locale, which has no mark: toBytes then writes none and encodes with the system's
// codec.
const Mark* markOf(LineEncoding encoding) {
    for (const Mark& m : kMarks)
        if (m.encoding == encoding) return &m;
    return nullptr;
}
} // namespace

LineList LineList::fromBytes(const QByteArray& bytes) {
    LineList list;
    QByteArrayView body(bytes);
    QStringConverter::Encoding codec = QStringConverter::System;
    for (const Mark& m : kMarks) {
        if (body.startsWith(m.bytes)) {
            list.encoding = m.encoding;
            codec = m.codec;
            body = body.sliced(m.bytes.size());
            break;
        }
    }
    // The mark has been taken off already: a second one is content, which the decoder must keep.
    QStringDecoder decoder(codec,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(body);

    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') continue;
        list.lines.append(text.sliced(start, i - start));
        // Steps over the LF of a CR LF pair, which would otherwise end a second, empty line.
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    // Only text after the last line end is left to add: "a\n" gives one line, "a\n\n" gives "a"
    // and an empty one, and an empty file gives none.
    if (start < n) list.lines.append(text.sliced(start));
    return list;
}

QByteArray LineList::toBytes() const {
    QString text;
    for (const QString& line : lines) {
        text += line;
        text += u"\r\n";
    }
    const Mark* mark = markOf(encoding);
    QStringEncoder encoder(mark ? mark->codec : QStringConverter::System, QStringConverter::Flag::Stateless);
    QByteArray bytes;
    if (mark) bytes = mark->bytes.toByteArray();
    bytes += encoder.encode(text);
    return bytes;
}
