#pragma once
// A text file held as a list of lines, remembering the encoding it was read in.
#include <QByteArray>
#include <QStringList>

enum class LineEncoding {
    Locale,  // no byte-order mark: the locale's 8-bit encoding (UTF-8 on Linux)
    Utf8Bom, // EF BB BF
    Utf16LE, // FF FE
    Utf16BE, // FE FF
};

struct LineList {
    QStringList lines;
    LineEncoding encoding = LineEncoding::Locale;

    // Decodes a file's bytes: a leading byte-order mark selects UTF-8, UTF-16 LE or UTF-16 BE, anything
    // else is read in the locale's encoding. CR LF, LF and a lone CR each end a line; the last line
    // needs no line end, and a line end at the very end adds no empty line.
    static LineList fromBytes(const QByteArray& bytes);

    // Encodes the lines in `encoding`, with its mark, every line (the last one too) ended by CR LF.
    QByteArray toBytes() const;
};
