#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

class QJsonObject;

// The catalogue of what the controller cards can drive: scan types with their default
// parameter records, work modes, and the cards with the scans, work modes, memory and
// load each supports. Every table exists once per colour class: 0 single and dual
// colour ("SD" keys), 1 full colour ("F" keys). Any other class reads as an empty table.
//
// Lookups never fail: they answer the neutral defaults (0, empty, 8, 32, 16, the first
// row) also when a downloaded document left a table empty or a caption list short.
class KAVSettings : public QObject
{
    Q_OBJECT
public:
    struct ScanRecord
    {
        QString para;           // default parameter record, decimal numbers joined by ","
        int code = 0;           // scan number
        QString type;           // "1/" + scan lines
        bool normal = false;    // member of the "normal" selection
        int perWidth = 0;       // module width one scan unit covers
        int perHeight = 0;
        QStringList caption;    // 0 other languages, 1 simplified, 2 traditional Chinese
    };
    struct WorkModeRecord
    {
        QString para;           // five values for parameter indexes 9, 10, 11, 14, 15
        int both = 0;           // 1: the XCZ background may be used with the content
        QStringList caption;    // one name per interface language
    };
    struct CardRecord
    {
        int num = 0;            // card code; 0 is automatic selection
        QString name;
        QString support;        // scan numbers joined by ","
        QString maxArea;
        QString workMode;       // work-mode indexes joined by ","; empty: all
        int romSize = 0;        // megabytes
        QString extIOPins;
        QString extModules;
        int extType = 0;
    };

    // Results of load() and parseJson() besides 0 (success) and the JSON parser's
    // error codes (QJsonParseError::ParseError, all positive).
    enum LoadError {
        Unreadable = -1,        // missing, unreadable or empty file
        NotAnObject = -2,       // valid JSON, but not an object
        MalformedTable = -3,    // a table key whose value is not an array
    };

    // Loads folder + "Configure.json" when that is a complete catalogue, otherwise the
    // built-in copy. An empty folder means the built-in copy only.
    explicit KAVSettings(const QString &folder, QObject *parent = nullptr);

    static QString builtInFile(); // ":/configure/Configure.json"

    // Reads a catalogue document; the tables it names replace ours. 0 on success; on
    // any error the tables and the raw text stay as they were.
    int load(const QString &fileName);
    // Parses the raw text (see rawText()) into the tables.
    int parseJson();

    int version() const { return m_version; }
    QString rawText() const { return m_rawText; }

    const QVector<ScanRecord> &scans(int colorClass) const;
    const QVector<WorkModeRecord> &workModes(int colorClass) const;
    const QVector<CardRecord> &cards(int colorClass) const;

    QStringList cardNames(int colorClass) const;
    int cardCode(int colorClass, int index) const;
    int cardIndex(int colorClass, int code) const;
    QString cardName(int code) const;
    QStringList cardExtInfo(int colorClass, int index) const;
    QString maxArea(int colorClass, int code) const;
    int romSize(int colorClass, int code) const;

    QString scanPara(int colorClass, int scanNumber) const;
    int scanPerWidth(int colorClass, int scanNumber) const;
    int scanPerHeight(int colorClass, int scanNumber) const;
    QStringList scanNumbers(int colorClass, int code, const QString &filter) const;
    QStringList scanDescriptions(int colorClass, int code, const QString &filter,
                                 int language) const;
    QStringList scanTypes(int colorClass, int code) const;

    QStringList workModeNames(int colorClass, int code, int language) const;
    QString workModePara(int colorClass, int index) const;
    int canBoth(int colorClass, int index) const;

    bool isConfigValid(int colorClass, int code, int scanNumber, const QString &filter,
                       int workMode) const;

signals:
    void process(int msg);

public:
    // True when the text is an object holding all six tables as non-empty arrays (what a
    // local copy must be to replace the built-in one).
    static bool isCompleteCatalogue(const QString &text);

private:
    // Text of a file; false when it does not exist, cannot be read or is empty.
    static bool readText(const QString &fileName, QString &text);

    const CardRecord *findCard(int colorClass, int code) const;
    const ScanRecord *findScan(int colorClass, int scanNumber) const;
    QVector<const ScanRecord *> supportedScans(int colorClass, int code,
                                               const QString &filter) const;

    void readTables(const QJsonObject &doc);

    int m_version = 0;
    QString m_rawText;
    QVector<ScanRecord> m_scans[2];
    QVector<WorkModeRecord> m_workModes[2];
    QVector<CardRecord> m_cards[2];
};
