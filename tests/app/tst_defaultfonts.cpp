/*
 * Checks, for every language and every kind of new item, that the font family the item starts with
 * really contains the glyphs of the texts it draws. Each family is resolved to a font file, a
 * built-in resource font first and otherwise the file fc-match reports, and loaded as a QRawFont,
 * so Qt's glyph fallback cannot hide a gap. Each data row installs that language's translator,
 * builds the items, pairs each font family with the texts drawn in it, and gathers every uncovered
 * character into one failure message. A second test pins the Chinese languages to the built-in
 * family.
 */
#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QProcess>
#include <QRawFont>
#include <QTranslator>
#include <QtTest>

#include <algorithm>

#include <memory>

#include "app/KAVFontList.h"
#include "app/KAVLanguages.h"
#include "model/KAVInfo.h"
#include "model/KAVResource.h"
#include "render/KAVLunar.h"

// A new item's default font has every character of the texts it starts with, in every
// language: checked against the font file behind the family, not through Qt's fallback.

namespace {

const QString kDigits = QStringLiteral("0123456789");
const QString kChineseWeek = QStringLiteral("星期一星期二星期三星期四星期五星期六星期日");

// The font file of a family: a built-in font from the resources, else the file fontconfig
// gives for exactly that family.
QByteArray fontFileOf(const QString &family, QString *where)
{
    // Built once per process: each built-in file is registered and every family it declares maps
    // to its resource path, so a lookup needs no fontconfig.
    static QHash<QString, QString> builtIn = [] {
        QHash<QString, QString> files;
        for (const QString &file : KAVFontList::builtInFiles()) {
            const QString path = QStringLiteral(":/fonts/") + file;
            const int id = QFontDatabase::addApplicationFont(path);
            for (const QString &f : QFontDatabase::applicationFontFamilies(id))
                files.insert(f, path);
        }
        return files;
    }();
    QString path = builtIn.value(family);
    // Not a built-in family, so fontconfig is asked for the family name and file it would actually
    // use.
    if (path.isEmpty()) {
        QProcess match;
        match.start(QStringLiteral("fc-match"),
                    {QStringLiteral("-f"), QStringLiteral("%{family}\n%{file}"), family});
        // A fc-match that does not finish within 20 s counts as no file; where is then left
        // untouched.
        if (!match.waitForFinished(20000))
            return QByteArray();
        const QStringList lines = QString::fromUtf8(match.readAllStandardOutput()).split(QLatin1Char('\n'));
        // A family fontconfig does not know is answered with another one.
        if (!lines.value(0).split(QLatin1Char(',')).contains(family)
            && QFontDatabase::systemFont(QFontDatabase::GeneralFont).family() != family)
            return QByteArray();
        // The second output line is the file path; the first line may list several comma-separated
        // names, any of which may match.
        path = lines.value(1);
    }
    *where = path;
    // An unreadable path also yields empty data, which the caller reports as no font file.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString missingFrom(const QString &family, const QString &text, QString *where)
{
    const QByteArray data = fontFileOf(family, where);
    // Pixel size 16 is arbitrary here: only the character coverage is queried, not metrics.
    QRawFont raw(data, 16);
    if (!raw.isValid())
        return QStringLiteral("(no font file)");
    QString missing;
    for (const uint c : text.toUcs4()) {
        // Space and control characters are skipped, and each missing character is listed once,
        // e.g. "年年月" with no 年 gives "年".
        if (c > 0x20 && !raw.supportsCharacter(c) && !missing.toUcs4().contains(c))
            missing += QString::fromUcs4(&c, 1);
    }
    return missing;
}

// The distinct code points above space, in first-seen order, as the charset query needs them.
QVector<uint> charactersOf(const QString &text)
{
    QVector<uint> out;
    for (const uint c : text.toUcs4()) {
        if (c > 0x20 && !out.contains(c))
            out << c;
    }
    return out;
}

// Whether a built-in or an installed font has every character of the text.
bool someFontHas(const QString &text)
{
    const QVector<uint> characters = charactersOf(text);
    // If no characters are left, all_of is true and the first built-in file counts as having them.
    for (const QString &file : KAVFontList::builtInFiles()) {
        QFile f(QStringLiteral(":/fonts/") + file);
        const QRawFont raw(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(), 16);
        if (std::all_of(characters.begin(), characters.end(),
                        [&](uint c) { return raw.isValid() && raw.supportsCharacter(c); }))
            return true;
    }
    QStringList hex;
    for (const uint c : characters)
        hex << QString::number(c, 16);
    QProcess list;
    // fontconfig's charset filter takes space-separated hex code points and lists only families
    // covering all of them; any output means some installed font does.
    list.start(QStringLiteral("fc-list"),
               {QStringLiteral(":charset=") + hex.join(QLatin1Char(' ')), QStringLiteral("family")});
    return list.waitForFinished(20000) && !list.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

class DefaultFontsTest : public QObject
{
    Q_OBJECT
private slots:
    // Registers the built-in families so that the items' defaults and the system font lookup
    // resolve to them.
    void initTestCase()
    {
        for (const QString &file : KAVFontList::builtInFiles())
            QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/") + file);
    }

    void newItemsHaveTheirCharacters_data()
    {
        QTest::addColumn<int>("language");
        for (int i = 0; i < KAVLanguages::kCount; ++i)
            QTest::newRow(qPrintable(KAVLanguages::languageNames().at(i))) << i;
    }
    void newItemsHaveTheirCharacters()
    {
        QFETCH(int, language);
        QTranslator translator;
        QVERIFY(translator.load(KAVLanguages::translationFile(language)));
        // Installed before the items are made, so their default texts come out translated into
        // this language.
        QCoreApplication::installTranslator(&translator);
        QStringList faults;
        for (const int type : {int(KAVInfo::Caption), int(KAVInfo::Dial), int(KAVInfo::Date),
                               int(KAVInfo::Timer), int(KAVInfo::Animation), int(KAVInfo::Lunar),
                               int(KAVInfo::Sensor)}) {
            KAVInfo item(type, language);
            // (family, the texts drawn with it)
            QList<QPair<QString, QString>> uses;
            // The item's own texts, which its font must have even where no installed font
            // also has the units and names of the program's tables.
            QString own;
            switch (type) {
            case KAVInfo::Caption:
            case KAVInfo::Animation:
                QVERIFY(!item.content().isEmpty());
                uses.append({item.fontFamily(), item.content()});
                break;
            case KAVInfo::Dial:
                uses.append({item.dialDateFontFamily(), kDigits + QStringLiteral("-/.年月日")});
                uses.append({item.dialWeekFontFamily(), kChineseWeek});
                break;
            case KAVInfo::Date:
                // It shows the time alone.
                uses.append({item.fontFamily(), item.formatTime() + kDigits});
                break;
            case KAVInfo::Timer:
                // The unit captions are stored joined by dashes, which are separators and not
                // drawn.
                uses.append({item.fontFamily(), kDigits + item.timerUnitCaption().remove(QLatin1Char('-'))});
                break;
            case KAVInfo::Lunar:
                // Every lunar month and day name, so that any date the item may show is covered.
                uses.append({item.fontFamily(), lunarMonthNames().join(QString()) + lunarDayNames().join(QString())});
                break;
            case KAVInfo::Sensor: {
                const QStringList entries = item.sensorClassList();
                // Labels, the humidity unit, the temperature units the panel offers.
                own = entries.value(1) + entries.value(6) + entries.value(8);
                uses.append({item.fontFamily(), own + QStringLiteral("℃℉.-") + kDigits});
                break;
            }
            }
            for (const auto &use : qAsConst(uses)) {
                QString where;
                // Only the sensor sets own: if no font anywhere covers its labels together with
                // the units and digits, the test demands just its own labels.
                const QString text = own.isEmpty() || someFontHas(use.second) ? use.second : own;
                const QString missing = missingFrom(use.first, text, &where);
                if (!missing.isEmpty())
                    faults << QStringLiteral("type %1: \"%2\" (%3) lacks %4")
                                  .arg(type).arg(use.first, where, missing);
            }
        }
        // Removed before the verdict so that the next row starts without this language's
        // translations.
        QCoreApplication::removeTranslator(&translator);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The Chinese languages keep the built-in family.
    void chineseLanguagesKeepTheBuiltInFamily()
    {
        // Indices 12 and 13 are the two Chinese languages in the language table.
        for (const int language : {12, 13}) {
            QTranslator translator;
            QVERIFY(translator.load(KAVLanguages::translationFile(language)));
            QCoreApplication::installTranslator(&translator);
            for (const int type : {int(KAVInfo::Caption), int(KAVInfo::Timer), int(KAVInfo::Sensor)})
                QCOMPARE(KAVInfo(type, language).fontFamily(), QStringLiteral("tlei"));
            QCoreApplication::removeTranslator(&translator);
        }
    }
};

QTEST_MAIN(DefaultFontsTest)
#include "tst_defaultfonts.moc"
