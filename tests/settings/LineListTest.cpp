#include "settings/LineList.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>

// The bytes of a literal, embedded NULs included.
#define BYTES(literal) QByteArray(literal, sizeof(literal) - 1)

TEST(LineList, LineEnds) {
    struct Case {
        QByteArray bytes;
        QStringList lines;
    };
    const Case cases[] = {
        {BYTES(""), {}},
        {BYTES("A"), {"A"}},
        {BYTES("A\r\n"), {"A"}},
        {BYTES("A\r\nB"), {"A", "B"}},
        {BYTES("A\nB\n"), {"A", "B"}},
        {BYTES("A\rB\r"), {"A", "B"}},
        {BYTES("A\r\n\r\n"), {"A", ""}},
        {BYTES("\r\n"), {""}},
        {BYTES("A\n\rB"), {"A", "", "B"}}, // LF CR is two line ends
        {BYTES("A\r\r\nB"), {"A", "", "B"}},
        {BYTES("K=\xc3\xa9\0x"), {QString::fromUtf16(u"K=\u00e9") + QChar(0) + u'x'}},
    };
    for (const Case& c : cases) {
        const LineList list = LineList::fromBytes(c.bytes);
        EXPECT_EQ(list.lines, c.lines) << c.bytes.toHex(' ').toStdString();
        EXPECT_EQ(list.encoding, LineEncoding::Locale);
    }
}

TEST(LineList, MarksReadAndWrittenBack) {
    struct Case {
        QByteArray bytes;
        LineEncoding encoding;
    };
    // "FTONE=é" and "[x]", every line ended by CR LF, as the writer produces them.
    const Case cases[] = {
        {BYTES("FTONE=\xc3\xa9\r\n[x]\r\n"), LineEncoding::Locale},
        {BYTES("\xef\xbb\xbf"
               "FTONE=\xc3\xa9\r\n[x]\r\n"),
         LineEncoding::Utf8Bom},
        {BYTES("\xff\xfe"
               "F\0T\0O\0N\0E\0=\0\xe9\0\r\0\n\0[\0x\0]\0\r\0\n\0"),
         LineEncoding::Utf16LE},
        {BYTES("\xfe\xff\0F\0T\0O\0N\0E\0=\0\xe9\0\r\0\n\0[\0x\0]\0\r\0\n"), LineEncoding::Utf16BE},
    };
    const QStringList expected{QString::fromUtf16(u"FTONE=\u00e9"), "[x]"};
    for (const Case& c : cases) {
        const LineList list = LineList::fromBytes(c.bytes);
        EXPECT_EQ(list.encoding, c.encoding);
        EXPECT_EQ(list.lines, expected);
        EXPECT_EQ(list.toBytes(), c.bytes) << static_cast<int>(c.encoding);
    }
    // A mark is taken off once; a second one is content.
    const LineList twice = LineList::fromBytes(BYTES("\xef\xbb\xbf\xef\xbb\xbfX"));
    EXPECT_EQ(twice.lines, QStringList{QChar(0xFEFF) + QString("X")});
    // Line ends other than CR LF are written back as CR LF.
    EXPECT_EQ(LineList::fromBytes(BYTES("\xef\xbb\xbf"
                                        "A\nB\rC"))
                  .toBytes(),
              BYTES("\xef\xbb\xbf"
                    "A\r\nB\r\nC\r\n"));
}
