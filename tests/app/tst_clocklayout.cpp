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
};

SORVANE_NETWORK_TEST_MAIN(TestClockLayout)
#include "tst_clocklayout.moc"
