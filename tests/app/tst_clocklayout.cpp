#include <QFontInfo>
#include <QFontMetrics>
#include <QQmlApplicationEngine>

#include "app/LEDManager.h"
#include "model/KAVAreaLayout.h"
#include "model/KAVInfo.h"
#include "render/LEDImageDrawer.h"
#include "support/ManagerFixture.h"
#include "support/TestSupport.h"

// The editing layer with the real layout engine: the natural widths measured at start-up
// are the content widths of the default items, worked out here from the fonts' metrics.

class TestClockLayout : public QObject
{
    Q_OBJECT
    QQmlApplicationEngine engine;

    static QFontMetrics metricsOf(const KAVInfo &item)
    {
        QFont font;
        font.setFamily(item.fontFamily());
        font.setPixelSize(item.fontSize());
        font.setStyleStrategy(QFont::NoAntialias);
        return QFontMetrics(font);
    }

private slots:
    void naturalWidths()
    {
        auto m = testsupport::freshManager(&engine);
        KAVAreaLayout *layout = m->areaLayout();
        QVERIFY(layout);
        const int language = m->languageIndex();

        // A default date shows the time "HH:mm" alone: the sum of its pattern's characters.
        KAVInfo date(KAVInfo::Date, language);
        QVERIFY(date.showTime() && !date.showDate() && !date.showWeek() && date.content().isEmpty());
        const QFontMetrics dm = metricsOf(date);
        int sum = 0;
        for (const QChar c : date.formatTime())
            sum += dm.horizontalAdvance(c);
        QCOMPARE(layout->naturalWidth(KAVInfo::Date), sum);

        // A default lunar calendar: the widest month and day pair.
        KAVInfo lunar(KAVInfo::Lunar, language);
        QCOMPARE(layout->naturalWidth(KAVInfo::Lunar), metricsOf(lunar).horizontalAdvance(QStringLiteral("正月初一")));

        // A default timer has no target yet: every unit shows 0 after its caption; the count
        // stands in one slot per character.
        KAVInfo timer(KAVInfo::Timer, language);
        const QStringList captions = timer.timerUnitCaption().split(QLatin1Char('-'));
        QCOMPARE(timer.timerShowUnit(), QStringLiteral("1111"));
        const QString count = QStringLiteral("0") + captions.value(0) + QStringLiteral("00") + captions.value(1)
                              + QStringLiteral("00") + captions.value(2) + QStringLiteral("00") + captions.value(3);
        int slotWidths = 0;
        for (const QChar c : count)
            slotWidths += metricsOf(timer).horizontalAdvance(c);
        QCOMPARE(layout->naturalWidth(KAVInfo::Timer), slotWidths);

        // The same drawer answers with its content size.
        LEDImageDrawer drawer(false);
        QCOMPARE(drawer.calculateLayout(&lunar, 1, 1, 0).width(), layout->naturalWidth(KAVInfo::Lunar));
        QCOMPARE(drawer.contentWidth(), layout->naturalWidth(KAVInfo::Lunar));
    }

    // A new date area shows the lines its height holds as the layout stacks them, one font
    // line height each: its content fits the area it was made for (so it fits a screen as high
    // as the area), and no line that would fit is left out. Fonts whose line height is well
    // above their pixel size (the desktop's usual sans) are where it went wrong.
    void newDateFitsItsArea_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("height");
        for (const char *family : {"DejaVu Sans", "Noto Sans", "LXGW WenKai"})
            for (int height : {64, 45, 33, 32})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2 high").arg(family).arg(height)))
                    << QString::fromLatin1(family) << height;
    }
    void newDateFitsItsArea()
    {
        QFETCH(QString, family);
        QFETCH(int, height);
        auto m = testsupport::freshManager(&engine);
        KAVInfo date(KAVInfo::Date, m->languageIndex());
        date.setFontFamily(family);
        QCOMPARE(QFontInfo(QFont(family)).family(), family); // installed by tools/install-deps.sh
        const int width = 400; // wide enough for every line: only the height decides
        m->areaLayout()->fitDateItemToArea(&date, 0, QSize(width, height));

        LEDImageDrawer drawer(false);
        drawer.calculateLayout(&date, width, height, 0);
        QVERIFY2(drawer.contentHeight() <= height,
                 qPrintable(QStringLiteral("content %1 high").arg(drawer.contentHeight())));
        const int lines = int(date.showDate()) + int(date.showWeek()) + int(date.showTime());
        const int lineHeight = metricsOf(date).height();
        QVERIFY2(lines == 3 || (lines + 1) * lineHeight > height,
                 qPrintable(QStringLiteral("%1 lines of %2").arg(lines).arg(lineHeight)));
    }

    // A new date area speaks the operator's language: outside Chinese the time has no Chinese
    // characters and the week is named in English.
    void newDateFormatsFollowTheLanguage_data()
    {
        QTest::addColumn<int>("language");
        const QStringList names{"Arabic", "German", "English", "French", "Japanese", "Korean",
                                "Portuguese", "Russian", "Spanish", "Tibetan", "Uyghur",
                                "Vietnamese", "simplified Chinese", "traditional Chinese"};
        for (int i = 0; i < names.size(); ++i)
            QTest::newRow(qPrintable(names.at(i))) << i;
    }
    void newDateFormatsFollowTheLanguage()
    {
        QFETCH(int, language);
        const bool chinese = language == 12 || language == 13;
        auto m = testsupport::freshManager(&engine);
        m->setLanguageIndex(language);
        m->setMainViewEdition(2);
        m->setScreenWidth(256);
        m->setScreenHeight(128);
        m->clearRect();
        QVERIFY(m->addRect(3));
        const QStringList times = m->timeFormats();
        QCOMPARE(times, (QStringList{"HH时mm分ss秒", "HH时mm分", "HH:mm:ss", "HH:mm"}));
        const QString time = times.value(m->infoFormatTime());
        if (chinese)
            QVERIFY2(time.contains(QString("时")), qPrintable(time));
        else
            QCOMPARE(time, QString("HH:mm:ss"));
        QCOMPARE(m->infoFormatWeek(), chinese ? 0 : 1);

        // The other language's formats stay in the lists, and an area keeps what it holds
        // across a switch of language.
        m->setInfoFormatTime(chinese ? 3 : 1);
        m->setInfoFormatWeek(chinese ? 1 : 0);
        const KAVInfo *date = m->currentInfo();
        QCOMPARE(date->type(), int(KAVInfo::Date));
        m->setLanguageIndex(chinese ? 2 : 12);
        QCOMPARE(date->formatTime(), times.value(chinese ? 3 : 1));
        QCOMPARE(date->formatWeek(), chinese ? 1 : 0);
        m->setLanguageIndex(language);

        // Too narrow for the seconds: the short time without Chinese characters.
        if (chinese)
            return;
        m->setScreenWidth(64);
        m->setScreenHeight(32);
        m->clearRect();
        QVERIFY(m->addRect(3));
        QCOMPARE(times.value(m->infoFormatTime()), QString("HH:mm"));
    }
};

SORVANE_NETWORK_TEST_MAIN(TestClockLayout)
#include "tst_clocklayout.moc"
