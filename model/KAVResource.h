#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

// One image of a category (for "color": one colour).
struct ResourceItem
{
    QString name;
    // 0 built into the resources, 1 downloaded, 2 imported by the operator.
    int origin = 0;

    // A removed item keeps its slot so that later positions, which stored references
    // name, never move; it has no name and no path ("index.json" writes it as ",origin").
    bool removed() const { return name.isEmpty(); }
};

// A category of background, texture or border images.
struct ResourceCategory
{
    QString type;
    // Display names by language index (0 Arabic … 12 zh_hans, 13 zh_hant); downloaded
    // categories may bring fewer than 14.
    QStringList names;
    QList<ResourceItem> items;
};

// The process-wide catalogue of background, texture and border images, and the
// separator texts of the stored text forms. Obtained through instance(); never deleted
// by its holders.
//
// The generator reads it on a worker thread while downloads and imports change it on
// the GUI thread: every reader works on one consistent snapshot of the categories.
class KAVResource : public QObject
{
    Q_OBJECT
public:
    enum PathMode {
        QmlAddress = 0, // for QML images; built-in items resolve against the QML documents
        FilePath = 1,   // for the program's own file access
        BareName = 2,   // the item name only
    };

    // The first call creates the catalogue with that call's folder (empty: the
    // application folder's "Download/background/"); later folders are ignored.
    static KAVResource *instance(const QString &folder = QString());

    // A catalogue apart from the process-wide one, for tools and tests.
    explicit KAVResource(const QString &folder, QObject *parent = nullptr);

    QString fieldSeparator() const { return m_fieldSeparator; }
    QString sensorParaSeparator() const { return m_sensorParaSeparator; }
    QString sensorSelfDefinedSeparator() const { return m_sensorSelfDefinedSeparator; }
    QString sensorSelfDefinedStringSeparator() const { return m_sensorSelfDefinedStringSeparator; }
    QString sensorClassSeparator() const { return m_sensorClassSeparator; }

    // Folder of downloaded and imported files, with a trailing "/"; holds "index.json".
    QString downloadFolder() const { return m_downloadFolder; }
    QString indexFilePath() const { return m_downloadFolder + QStringLiteral("index.json"); }

    // A copy of the categories as they are now.
    QVector<ResourceCategory> categories() const;

    // Position of the first category of that type; -1 for "0" and unknown types.
    int backgroundTypeIndex(const QString &type) const;
    // Path or address of one item in the given PathMode; empty when there is none.
    QString backgroundPath(int typeIndex, int mode, int itemIndex) const;
    // Paths of the comma-separated item indexes, joined by ","; built-in border names
    // ("lace/x.bmp") and colours ("#rrggbb") come back unchanged. For "lace", any text
    // that is neither a built-in border name nor a list of positions gives the empty text.
    QString resourcePaths(const QString &type, int mode, const QString &indexes) const;
    // Paths of every item of a category; of all categories for an empty type.
    QStringList resourceImages(const QString &type, int mode) const;
    // The reference without the item indexes the category does not hold (removed slots
    // included), or "0-0-0".
    QString validatePara(const QString &para) const;
    // Display names of the selectable background categories (["XC"] with xcOnly).
    QStringList resourceTypes(int languageIndex, bool xcOnly) const;
    // Display name of the category a reference names, else the "None" text.
    QString resourceTypeString(const QString &para, int languageIndex) const;

    // Appends an item to the category at that position and rewrites the index file.
    // Returns the item's position, or -1 when the position, name or origin is refused.
    int appendResource(int typePosition, const QString &name, int origin);
    // Registers a category named by the download server (a valid type key) with its
    // display names; returns its position, or -1 when the key is refused. A category
    // already present keeps its names. *added tells whether it is new.
    int addCategory(const QString &type, const QStringList &names, bool *added = nullptr);
    // Removes a downloaded or imported item: its file is deleted and its slot stays,
    // empty, so that no other item moves and the position is never given again; the
    // index file is rewritten. Built-in items, removed ones and positions outside the
    // category change nothing. True when the item was removed.
    bool removeResource(const QString &type, int index);
    // Writes "index.json" from the downloaded and imported items, removed slots included
    // (removes the file when there are none). False when the file could not be written.
    bool saveDLIndex() const;

    // Offset of a time-zone list position (see KAVTimeZones::offset).
    void timeZoneOffset(int index, int *hours, int *minutes) const;

    // Rules for names and type keys that come from the index file or the download side.
    static bool isPlainFileName(const QString &name);
    static bool isValidTypeKey(const QString &type);
    // "lace/" followed by a plain file name: a border image among the program's resources.
    static bool isBuiltInBorderName(const QString &name);
    // Decimal digits and ",": item positions of a category.
    static bool isIndexList(const QString &text);

private:
    QVector<ResourceCategory> snapshot() const;
    void readIndexFile(QVector<ResourceCategory> &categories) const;
    bool acceptItem(const QString &type, const QString &name, int origin) const;

    QString m_downloadFolder;
    QString m_fieldSeparator;
    QString m_sensorParaSeparator;
    QString m_sensorSelfDefinedSeparator;
    QString m_sensorSelfDefinedStringSeparator;
    QString m_sensorClassSeparator;

    // Guards m_categories; readers copy it (implicitly shared, so cheap) and work on
    // the copy.
    mutable QMutex m_mutex;
    QVector<ResourceCategory> m_categories;
    // Keeps index writes in order, so the last write holds the newest state.
    mutable QMutex m_saveMutex;
};
