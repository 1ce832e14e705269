#include <QFileInfo>
#include <QProcess>

#include "model/KAVPublicTools.h"
#include "support/TestSupport.h"

using testsupport::toHex;

class TestPublicTools : public QObject
{
    Q_OBJECT

    // Runs iconv -c over lines: each input line gives one output line, empty when iconv
    // could not convert it (it would otherwise stop at the first such character).
    static QList<QByteArray> iconvLines(const QList<QByteArray> &lines, const char *from,
                                        const char *to)
    {
        QProcess p;
        p.start("iconv", {"-c", "-f", from, "-t", to});
        if (!p.waitForStarted())
            return {};
        QByteArray in;
        for (const QByteArray &l : lines)
            in += l + '\n';
        p.write(in);
        p.closeWriteChannel();
        if (!p.waitForFinished(60000))
            return {};
        QList<QByteArray> out = p.readAllStandardOutput().split('\n');
        out.removeLast(); // after the last line break
        return out;
    }

    // GB2312 holds two of its punctuation cells under two names each; the one users type
    // (middle dot U+00B7, em dash U+2014) and the one iconv lists (U+30FB, U+2015).
    static QByteArray iconvName(const QByteArray &utf8)
    {
        if (utf8 == "\xC2\xB7")
            return "\xE3\x83\xBB";
        if (utf8 == "\xE2\x80\x94")
            return "\xE2\x80\x95";
        return utf8;
    }

private slots:
    void settingsApplyNoDefaults()
    {
        KAVPublicTools tools;
        QCOMPARE(tools.intValue("NeverWritten"), 0);
        QCOMPARE(tools.stringValue("NeverWritten"), QString());
        QVERIFY(!tools.value("NeverWritten").isValid());
        QVERIFY(!tools.contains(""));
        QVERIFY(!tools.value("").isValid());
        tools.setIntValue("", 5); // an empty key writes nothing
        QVERIFY(!tools.contains(""));

        tools.setStringValue("CloudUser", "13800000000");
        tools.setIntValue("AutoSend", 1);
        tools.setStringValue("Word", "abc");
        QVERIFY(tools.contains("CloudUser"));
        QCOMPARE(tools.intValue("Word"), 0); // not numeric
        // A second object sees the same store.
        KAVPublicTools other;
        QCOMPARE(other.stringValue("CloudUser"), QString("13800000000"));
        QCOMPARE(other.intValue("AutoSend"), 1);
    }

    void settingsFileIsPrivate()
    {
        KAVPublicTools tools;
        tools.setStringValue("ntpwdC0001", "secret");
        const QString file = QSettings().fileName();
        QVERIFY(QFileInfo::exists(file));
        QVERIFY(file.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
        const auto perms = QFileInfo(file).permissions();
        QCOMPARE(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                          | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
    }

    void gb2312AgainstIconv_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QString("Hello LED 123 ~!@#$%^&*()_+{}|:\"<>?\t\x7f");
        QTest::newRow("simplified") << QString("欢迎光临 节目一 温度: 25℃ 湿度 60%");
        QTest::newRow("traditional") << QString("體育館 龍門 歡迎光臨 電視");
        QTest::newRow("gbk only") << QString("丂乗亐兀丟"); // 兀 is GB2312, the others are not
        QTest::newRow("euro and latin") << QString("€5 café ǎ ü ß ¤§");
        QTest::newRow("fullwidth") << QString("（测试）！ＡＢ１２～￥　");
        QTest::newRow("kana greek cyrillic") << QString("あア ΑΩαω АЯая ┌─┐");
        QTest::newRow("gbk additions in the A1-FE area") << QString("ⅰⅹ︵ɑ\uE000\uE4C5");
        QTest::newRow("two names of one cell") << QString("·・—―");
        QTest::newRow("emoji") << QString("A😀B👍🏽C\U00020000");
        QTest::newRow("empty") << QString();
    }
    // Character by character: what iconv converts, we give the same bytes for; what it
    // cannot convert becomes one "?" (a pair of surrogates is one character).
    void gb2312AgainstIconv()
    {
        QFETCH(QString, text);
        const QVector<uint> codePoints = text.toUcs4();
        QList<QByteArray> lines;
        for (uint cp : codePoints)
            lines << iconvName(QString::fromUcs4(&cp, 1).toUtf8());
        const QList<QByteArray> converted = iconvLines(lines, "UTF-8", "GB2312");
        QCOMPARE(converted.size(), lines.size());
        QByteArray expected;
        for (const QByteArray &c : converted)
            expected += c.isEmpty() ? QByteArray("?") : c;

        const QByteArray gb = KAVPublicTools::toGb2312(text);
        QCOMPARE(toHex(gb), toHex(expected));
        for (int i = 0; i < gb.size(); ++i) {
            const quint8 b = quint8(gb.at(i));
            if (b >= 0x80) { // a two-byte code, both bytes A1-FE
                QVERIFY2(b >= 0xA1 && b <= 0xFE && i + 1 < gb.size(), qPrintable(toHex(gb)));
                const quint8 t = quint8(gb.at(++i));
                QVERIFY2(t >= 0xA1 && t <= 0xFE, qPrintable(toHex(gb)));
            }
        }
        // what was converted reads back as it was written (a cell with two names as the
        // name users type)
        if (!converted.contains(QByteArray())) {
            QString typed = text;
            typed.replace(QChar(0x30FB), QChar(0xB7)).replace(QChar(0x2015), QChar(0x2014));
            QCOMPARE(QString::fromUtf8(KAVPublicTools::gb2312ToUtf8(gb.constData(), gb.size())),
                     typed);
        }
    }

    // Every character of the Basic Multilingual Plane, one iconv run.
    void gb2312EveryBmpCharacter()
    {
        QList<QByteArray> lines;
        QVector<uint> cps;
        for (uint cp = 0x80; cp <= 0xFFFF; ++cp) {
            if (cp >= 0xD800 && cp <= 0xDFFF)
                continue;
            cps << cp;
            lines << iconvName(QString::fromUcs4(&cp, 1).toUtf8());
        }
        const QList<QByteArray> converted = iconvLines(lines, "UTF-8", "GB2312");
        QCOMPARE(converted.size(), lines.size());
        int convertible = 0;
        for (int i = 0; i < cps.size(); ++i) {
            QByteArray expected = converted[i].isEmpty() ? QByteArray("?") : converted[i];
            if (cps[i] == 0xFEFF) // a leading byte-order mark is dropped by the UTF-8 step
                expected.clear();
            convertible += converted[i].isEmpty() ? 0 : 1;
            const QByteArray got = KAVPublicTools::toGb2312(QString::fromUcs4(&cps[i], 1));
            if (got != expected)
                QFAIL(qPrintable(QString("U+%1: %2, iconv %3")
                                     .arg(cps[i], 4, 16, QChar('0'))
                                     .arg(toHex(got), toHex(expected))));
        }
        QCOMPARE(convertible, 7445 + 2); // the GB2312 set, two cells under two names
    }

    // Every two-byte code A1A1-FEFE read back, against iconv; what is not a GB2312 code
    // reads as one replacement character.
    void gb2312EveryCodeDecoded()
    {
        QList<QByteArray> lines;
        for (int b1 = 0xA1; b1 <= 0xFE; ++b1)
            for (int b2 = 0xA1; b2 <= 0xFE; ++b2)
                lines << QByteArray(1, char(b1)) + char(b2);
        const QList<QByteArray> decoded = iconvLines(lines, "GB2312", "UTF-8");
        QCOMPARE(decoded.size(), lines.size());
        int valid = 0;
        for (int i = 0; i < lines.size(); ++i) {
            QByteArray expected = decoded[i].isEmpty() ? QByteArray("\xEF\xBF\xBD") : decoded[i];
            valid += decoded[i].isEmpty() ? 0 : 1;
            if (expected == "\xE3\x83\xBB") // see iconvName: we read the names users type
                expected = "\xC2\xB7";
            if (expected == "\xE2\x80\x95")
                expected = "\xE2\x80\x94";
            const QByteArray got = KAVPublicTools::gb2312ToUtf8(lines[i].constData(), 2);
            if (got != expected)
                QFAIL(qPrintable(QString("%1: %2, iconv %3")
                                     .arg(toHex(lines[i]), toHex(got), toHex(expected))));
        }
        QCOMPARE(valid, 7445);
    }

    void gb2312InvalidBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        const QString r(QChar(0xFFFD));
        QTest::newRow("gbk code") << QByteArray("\x81\x40") << r + "@";
        QTest::newRow("gbk code, trail in range") << QByteArray("\xF3\x77") << r + "w";
        QTest::newRow("euro byte") << QByteArray("\x80" "5") << r + "5";
        QTest::newRow("ff") << QByteArray("A\xFF" "B") << "A" + r + "B";
        QTest::newRow("undefined cell") << QByteArray("\xAA\xA1" "x") << r + "x";
        QTest::newRow("last row hole") << QByteArray("\xD7\xFA") << r;
        QTest::newRow("lead at end") << QByteArray("ab\xD6") << "ab" + r;
        QTest::newRow("lead before ascii") << QByteArray("\xD6" "A\xD6\xD0") << r + "A中";
        QTest::newRow("nul kept") << QByteArray("A\0B", 3) << QString::fromUtf8("A\0B", 3);
    }
    void gb2312InvalidBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(toHex(KAVPublicTools::gb2312ToUtf8(bytes.constData(), bytes.size())),
                 toHex(text.toUtf8()));
    }

    void bigEndianFields()
    {
        QByteArray out;
        KAVPublicTools::appendBigEndian(out, 0, 3);
        QCOMPARE(toHex(out), QString("00 00 00"));
        out.clear();
        KAVPublicTools::appendBigEndian(out, 4660, 2);
        QCOMPARE(toHex(out), QString("12 34"));
        KAVPublicTools::appendBigEndian(out, 99, 0);
        KAVPublicTools::appendBigEndian(out, 99, -1);
        QCOMPARE(out.size(), 2);
        out.clear();
        KAVPublicTools::appendBigEndian(out, -1, 4);
        QCOMPARE(toHex(out), QString("FF FF FF FF"));

        QByteArray buf("\x01\x02", 2);
        KAVPublicTools::writeBigEndian(buf, 1, 0x0A0B0C, 3);
        QCOMPARE(toHex(buf), QString("01 0A 0B 0C"));
        KAVPublicTools::writeBigEndian(buf, 0, 7, 0);
        QCOMPARE(buf.size(), 4);

        QCOMPARE(KAVPublicTools::readBigEndian("\xFF\xFF", 0), 0u);
        QCOMPARE(KAVPublicTools::readBigEndian("\xFF\xFF", 2), 65535u);
        QCOMPARE(KAVPublicTools::readBigEndian("\x12\x34\x56\x78", 4), 0x12345678u);
        QCOMPARE(KAVPublicTools::readBigEndian("\xFF\xFF\xFF\xFF", 4), 0xFFFFFFFFu);
    }

    void templateItems_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("bytes");
        QTest::newRow("(3)70000") << "(3)70000" << 3 << 70000 << "01 11 70";
        QTest::newRow("12") << "12" << 1 << 12 << "0C";
        QTest::newRow("(2)300") << "(2)300" << 2 << 300 << "01 2C";
        QTest::newRow("(4)0") << "(4)0" << 4 << 0 << "00 00 00 00";
        QTest::newRow("7") << "7" << 1 << 7 << "07";
        QTest::newRow("()5") << "()5" << 0 << 5 << "";
        QTest::newRow("text") << "abc" << 1 << 0 << "00";
    }
    void templateItems()
    {
        QFETCH(QString, item);
        QFETCH(int, width);
        QFETCH(int, value);
        QFETCH(QString, bytes);
        int w = -9, v = -9;
        KAVPublicTools::parseRepeatValue(item, w, v);
        QCOMPARE(w, width);
        QCOMPARE(v, value);
        QByteArray out;
        KAVPublicTools::appendBigEndian(out, v, w);
        QCOMPARE(toHex(out), bytes);
    }

    void blankTest()
    {
        const uchar zeros[16] = {};
        QVERIFY(KAVPublicTools::isAllBlack(zeros, 16));
        const uchar alphaOnly[8] = {0, 0, 0, 255, 0, 0, 0, 255};
        QVERIFY(KAVPublicTools::isAllBlack(alphaOnly, 8));
        const uchar red[8] = {0, 0, 0, 255, 0, 0, 1, 255};
        QVERIFY(!KAVPublicTools::isAllBlack(red, 8));
        QVERIFY(KAVPublicTools::isAllBlack(red, 4)); // only the first pixel is counted
        QVERIFY(KAVPublicTools::isAllBlack(red, 0));
    }

    // Long rows are tested many pixels at a time: one lit colour byte anywhere (in a full
    // block of pixels, in the pixels after the last block, in a last part pixel) is seen,
    // and lit alpha bytes alone are not.
    void blankRows_data()
    {
        QTest::addColumn<int>("byteCount");
        QTest::addColumn<int>("litByte");   // -1: none
        QTest::addColumn<bool>("blank");
        QTest::newRow("all black") << 256 << -1 << true;
        QTest::newRow("first byte") << 256 << 0 << false;
        QTest::newRow("red of the last pixel of a block") << 256 << 62 << false;
        QTest::newRow("green in the second block") << 256 << 129 << false;
        QTest::newRow("blue of the very last pixel") << 256 << 252 << false;
        QTest::newRow("alpha of a pixel in a block") << 256 << 63 << true;
        QTest::newRow("after the last block") << 276 << 270 << false;
        QTest::newRow("alpha after the last block") << 276 << 275 << true;
        QTest::newRow("part pixel") << 279 << 278 << false;
        QTest::newRow("lit byte past the end") << 279 << 280 << true;
    }
    void blankRows()
    {
        QFETCH(int, byteCount);
        QFETCH(int, litByte);
        QFETCH(bool, blank);
        QByteArray row(byteCount + 8, '\0');
        for (int i = 3; i < row.size(); i += 4)
            row[i] = char(255);
        if (litByte >= 0)
            row[litByte] = char(litByte % 4 == 3 ? 255 : 1);
        QCOMPARE(KAVPublicTools::isAllBlack(reinterpret_cast<const uchar *>(row.constData()), byteCount), blank);
    }
};

SORVANE_TEST_MAIN(TestPublicTools)
#include "tst_publictools.moc"
