/*
 * Checks KAVDecimal::scaled, which turns a decimal text and a count of decimals into the integer
 * text × 10^decimals, or an empty optional when it refuses the input. scaled_data feeds rows of
 * text, scale and expected result through scaled. everyScale and everyCentValue sweep scales 0 to
 * 19 and every two-decimal value below 100 with both signs. The rows cover exact decimal
 * arithmetic against binary products, truncation toward zero, the accepted whitespace and sign
 * spellings, both 64-bit bounds and forms that are not decimal numbers.
 */
#include <limits>

#include "model/KAVDecimal.h"
#include "support/TestSupport.h"

// QTest::addColumn and QFETCH need std::optional<qint64> registered as a meta-type before they can
// use it as a column type.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {
// An empty optional: the expected result of every row that scaled must refuse.
const std::optional<qint64> refused;
// The magnitude of kMin is one more than kMax, so the bound rows test each side separately.
const qint64 kMax = std::numeric_limits<qint64>::max();
const qint64 kMin = std::numeric_limits<qint64>::min();
} // namespace

// Decimal texts scaled by powers of ten exactly, truncated toward zero.
class TestDecimal : public QObject
{
    Q_OBJECT

private slots:
    void scaled_data()
    {
        // The column order fixes the order of the values streamed into every newRow below.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<std::optional<qint64>>("expected");
        // values a binary product truncates one too low
        QTest::newRow("0.29 x 100") << "0.29" << 2 << std::optional<qint64>(29);
        // As a double, 4.35 * 100 is 434.99999999999994, which truncates to 434, so only an exact
        // shift of digits gives 435.
        QTest::newRow("4.35 x 100") << "4.35" << 2 << std::optional<qint64>(435);
        QTest::newRow("1.13 x 100") << "1.13" << 2 << std::optional<qint64>(113);
        QTest::newRow("1.15 x 100") << "1.15" << 2 << std::optional<qint64>(115);
        QTest::newRow("-1.15 x 100") << "-1.15" << 2 << std::optional<qint64>(-115);
        // 2.5 is exact in binary, so this row checks only the one-digit shift.
        QTest::newRow("2.5 x 10") << "2.5" << 1 << std::optional<qint64>(25);
        // digits past the scale are cut off, toward zero on both sides
        QTest::newRow("1.237 x 100") << "1.237" << 2 << std::optional<qint64>(123);
        QTest::newRow("-1.237 x 100") << "-1.237" << 2 << std::optional<qint64>(-123);
        // -0.5 at scale 0 truncates to 0, not -1.
        QTest::newRow("-0.5 x 1") << "-0.5" << 0 << std::optional<qint64>(0);
        // Thirty fraction digits at scale 5 keep only the first five, 12345.
        QTest::newRow("many fraction digits")
            << "0.123456789012345678901234567890" << 5 << std::optional<qint64>(12345);
        // The thousand cut-off nines are not rounded up: the result is 199, not 200.
        QTest::newRow("a thousand nines") << "1." + QString(1000, '9') << 2 << std::optional<qint64>(199);
        // the accepted spellings
        QTest::newRow("trailing point") << "1." << 1 << std::optional<qint64>(10);
        QTest::newRow("leading point") << ".5" << 1 << std::optional<qint64>(5);
        QTest::newRow("negative leading point") << "-.5" << 2 << std::optional<qint64>(-50);
        QTest::newRow("plus sign") << "+7" << 0 << std::optional<qint64>(7);
        // Whitespace, tab and newline included, is accepted at both ends but refused inside the
        // number, as the "space inside" row shows.
        QTest::newRow("spaces around") << " 12.5 " << 1 << std::optional<qint64>(125);
        QTest::newRow("tab and newline") << "\t3\n" << 0 << std::optional<qint64>(3);
        // Leading zeros add nothing, and the written trailing zero fills the second decimal: 710.
        QTest::newRow("leading zeros") << "007.10" << 2 << std::optional<qint64>(710);
        QTest::newRow("negative zero") << "-0" << 3 << std::optional<qint64>(0);
        // the 64-bit bounds
        QTest::newRow("max whole") << "9223372036854775807" << 0 << std::optional<qint64>(kMax);
        QTest::newRow("max + 1 whole") << "9223372036854775808" << 0 << refused;
        QTest::newRow("min whole") << "-9223372036854775808" << 0 << std::optional<qint64>(kMin);
        QTest::newRow("min - 1 whole") << "-9223372036854775809" << 0 << refused;
        // Scale 18 moves all nineteen digits into the integer, so the result reaches kMax exactly.
        QTest::newRow("max scaled") << "9.223372036854775807" << 18 << std::optional<qint64>(kMax);
        QTest::newRow("max + 1 scaled") << "9.223372036854775808" << 18 << refused;
        QTest::newRow("min scaled") << "-9.223372036854775808" << 18 << std::optional<qint64>(kMin);
        QTest::newRow("min - 1 scaled") << "-9.223372036854775809" << 18 << refused;
        QTest::newRow("max by padding") << "922337203685477580.7" << 1 << std::optional<qint64>(kMax);
        // 10^18 is the largest power of ten below kMax, so "1" at scale 19 must be refused.
        QTest::newRow("1e18") << "1" << 18 << std::optional<qint64>(1000000000000000000LL);
        QTest::newRow("1e19") << "1" << 19 << refused;
        // A nonzero value at scale INT_MAX is refused, yet 0.000 at the same scale is 0, so the
        // scale alone does not decide a refusal.
        QTest::newRow("huge scale") << "1" << std::numeric_limits<int>::max() << refused;
        QTest::newRow("zero at a huge scale") << "0.000" << std::numeric_limits<int>::max()
                                              << std::optional<qint64>(0);
        QTest::newRow("twenty digits") << "12345678901234567890" << 0 << refused;
        // not decimal numbers
        QTest::newRow("exponent") << "1e300" << 0 << refused;
        QTest::newRow("capital exponent") << "1E3" << 2 << refused;
        QTest::newRow("empty") << "" << 0 << refused;
        QTest::newRow("spaces only") << "   " << 0 << refused;
        // A point or a sign with no digit is refused, unlike "1." and ".5", which each have one.
        QTest::newRow("point only") << "." << 2 << refused;
        QTest::newRow("sign only") << "-" << 0 << refused;
        QTest::newRow("two points") << "1.2.3" << 2 << refused;
        QTest::newRow("comma") << "1,5" << 1 << refused;
        QTest::newRow("space inside") << "1 000" << 0 << refused;
        QTest::newRow("space after sign") << "- 5" << 0 << refused;
        QTest::newRow("two signs") << "--5" << 0 << refused;
        QTest::newRow("hexadecimal") << "0x10" << 0 << refused;
        QTest::newRow("infinity") << "inf" << 0 << refused;
        QTest::newRow("not a number") << "nan" << 0 << refused;
        // A Unicode digit outside ASCII 0 to 9 is refused.
        QTest::newRow("other digits") << QString::fromUtf8("\u0663") << 0 << refused;
        // The cut-off digits are still checked: "1.23x" at scale 1 is refused, not 12.
        QTest::newRow("garbage in the cut-off digits") << "1.23x" << 1 << refused;
        QTest::newRow("negative scale") << "5" << -1 << refused;
    }
    void scaled()
    {
        QFETCH(QString, text);
        QFETCH(int, decimals);
        QFETCH(std::optional<qint64>, expected);
        QCOMPARE(KAVDecimal::scaled(text, decimals), expected);
    }

    // Every scale a text can take, from none to past the 64-bit range.
    void everyScale()
    {
        // The digits of 12.3456 run out at scale 4, so scales 5 and 6 pad with zeros: 1234560 and
        // 12345600.
        const qint64 expected[] = {12, 123, 1234, 12345, 123456, 1234560, 12345600};
        for (int d = 0; d < 7; ++d)
            QCOMPARE(KAVDecimal::scaled("12.3456", d), std::optional<qint64>(expected[d]));
        qint64 power = 1;
        for (int d = 0; d <= 18; ++d, power *= 10) {
            // This covers the 19 powers from 10^0 to 10^18. The check with -9 stays in range
            // because kMin is about -9.22 × 10^18.
            QCOMPARE(KAVDecimal::scaled("1", d), std::optional<qint64>(power));
            QCOMPARE(KAVDecimal::scaled("-9", d), std::optional<qint64>(-9 * power));
        }
        // -9 × 10^19 lies far past kMin.
        QCOMPARE(KAVDecimal::scaled("-9", 19), refused);
    }

    // Every two-decimal text of 0.00 to 99.99 and its negative scales to the number it was
    // written from.
    void everyCentValue()
    {
        for (int cents = 0; cents < 10000; ++cents) {
            // %02d keeps two cent digits, so 5 cents is written "0.05", not "0.5".
            const QString text = QString::asprintf("%d.%02d", cents / 100, cents % 100);
            QCOMPARE(KAVDecimal::scaled(text, 2), std::optional<qint64>(cents));
            // With cents 0 this checks "-0.00", which must also give 0.
            QCOMPARE(KAVDecimal::scaled("-" + text, 2), std::optional<qint64>(-cents));
            // At scale 1 the second decimal is cut off. For example, "12.34" gives 123, matching
            // the integer division 1234 / 10.
            QCOMPARE(KAVDecimal::scaled(text, 1), std::optional<qint64>(cents / 10));
        }
    }
};

SORVANE_TEST_MAIN(TestDecimal)
#include "tst_decimal.moc"
