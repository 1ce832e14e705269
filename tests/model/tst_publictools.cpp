#include <QFileInfo>
#include <QProcess>

#include "model/KAVPublicTools.h"
#include "support/TestSupport.h"

using testsupport::toHex;

class TestPublicTools : public QObject
{
    Q_OBJECT

    static QByteArray iconv(const QByteArray &utf8, const char *to)
    {
        QProcess p;
        p.start("iconv", {"-f", "UTF-8", "-t", to});
        p.waitForStarted();
        p.write(utf8);
        p.closeWriteChannel();
        p.waitForFinished();
        return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray("<iconv failed>");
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
        QTest::newRow("ascii") << QString("Hello LED 123");
        QTest::newRow("hanzi") << QString("欢迎光临 节目一");
        QTest::newRow("mixed") << QString("温度: 25℃ 湿度 60%");
        QTest::newRow("fullwidth") << QString("（测试）！");
        QTest::newRow("empty") << QString();
    }
    void gb2312AgainstIconv()
    {
        QFETCH(QString, text);
        const QByteArray gb = KAVPublicTools::toGb2312(text);
        QCOMPARE(toHex(gb), toHex(iconv(text.toUtf8(), "GB2312")));
        QCOMPARE(KAVPublicTools::gb2312ToUtf8(gb.constData(), gb.size()), text.toUtf8());
    }

    void charactersOutsideGb2312GetAReplacement()
    {
        const QString text = QString::fromUtf8("A\xF0\x9F\x98\x80" "B\xC3\xA9");
        const QByteArray gb = KAVPublicTools::toGb2312(text);
        QVERIFY(gb.startsWith('A'));
        QVERIFY(gb.contains('B'));
        QVERIFY(!gb.contains("\xF0\x9F"));
        QVERIFY(gb.size() > 2); // something stands in for what GB2312 cannot hold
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
};

SORVANE_TEST_MAIN(TestPublicTools)
#include "tst_publictools.moc"
