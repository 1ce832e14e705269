#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class KAVResource;
class KAVSheetTable;
class KAVVideoSource;

// Accessors whose field only depends on the item type: one X(kind, getter, setter) per
// pair. Their fields per type live in the item tables (KAVInfo.cpp); a getter on an item
// of a type the tables do not list returns the fallback of its kind, a setter does
// nothing. Kinds: Number (int), Flag (bool, "1"/"0"), Text, Colour (fallback: default
// colour), Font (fallback: default font family), Date and Time (fallback: default date
// and time).
#define KAVINFO_TABLE_ACCESSORS(X)                                                         \
    X(Number, stop, setStop)                                                               \
    X(Number, fontSize, setFontSize)                                                       \
    X(Number, addY, setAddY)                                                               \
    X(Number, xAlign, setXAlign)                                                           \
    X(Number, yAlign, setYAlign)                                                           \
    X(Number, charSP, setCharSP)                                                           \
    X(Number, rowSP, setRowSP)                                                             \
    X(Number, stretchMode, setStretchMode)                                                 \
    X(Number, hslH, setHslH)                                                               \
    X(Number, hslL, setHslL)                                                               \
    X(Number, hslS, setHslS)                                                               \
    X(Number, repeatCount, setRepeatCount)                                                 \
    X(Number, timeDifference, setTimeDifference)                                           \
    X(Number, dialDateStyle, setDialDateStyle)                                             \
    X(Number, dialDateFontSize, setDialDateFontSize)                                       \
    X(Number, dialDateAddY, setDialDateAddY)                                               \
    X(Number, dialWeekStyle, setDialWeekStyle)                                             \
    X(Number, dialWeekFontSize, setDialWeekFontSize)                                       \
    X(Number, dialWeekAddY, setDialWeekAddY)                                               \
    X(Number, dial369Style, setDial369Style)                                               \
    X(Number, dial369Size, setDial369Size)                                                 \
    X(Number, dialOtherStyle, setDialOtherStyle)                                           \
    X(Number, dialOtherSize, setDialOtherSize)                                             \
    X(Number, formatWeek, setFormatWeek)                                                   \
    X(Number, dateShowHeight, setDateShowHeight)                                           \
    X(Number, dateMoveLeftSpeed, setDateMoveLeftSpeed)                                     \
    X(Number, captureStart, setCaptureStart)                                               \
    X(Number, captureLength, setCaptureLength)                                             \
    X(Number, timerFirstUnitHold, setTimerFirstUnitHold)                                   \
    X(Number, timerType, setTimerType)                                                     \
    X(Flag, fontBold, setFontBold)                                                         \
    X(Flag, fontItalic, setFontItalic)                                                     \
    X(Flag, fontUnderLine, setFontUnderLine)                                               \
    X(Flag, mirror, setMirror)                                                             \
    X(Flag, textReverse, setTextReverse)                                                   \
    X(Flag, textHeadCloseToTail, setTextHeadCloseToTail)                                   \
    X(Flag, toGray, setToGray)                                                             \
    X(Flag, imageDither, setImageDither)                                                   \
    X(Flag, showDate, setShowDate)                                                         \
    X(Flag, showWeek, setShowWeek)                                                         \
    X(Flag, showTime, setShowTime)                                                         \
    X(Flag, dateIsMoveLeft, setDateIsMoveLeft)                                             \
    X(Flag, timerMultiLine, setTimerMultiLine)                                             \
    X(Flag, timerAccmulation, setTimerAccmulation)                                         \
    X(Text, cutPara, setCutPara)                                                           \
    X(Text, timerTargetDate, setTimerTargetDate)                                           \
    X(Text, timerTargetTime, setTimerTargetTime)                                           \
    X(Text, timerShowUnit, setTimerShowUnit)                                               \
    X(Text, outlineColor, setOutlineColor)                                                 \
    X(Text, sensorWarning, setSensorWarning)                                               \
    X(Colour, dialColor, setDialColor)                                                     \
    X(Colour, hourColor, setHourColor)                                                     \
    X(Colour, minuteColor, setMinuteColor)                                                 \
    X(Colour, secondColor, setSecondColor)                                                 \
    X(Colour, dialDateColor, setDialDateColor)                                             \
    X(Colour, dialWeekColor, setDialWeekColor)                                             \
    X(Colour, dial369Color, setDial369Color)                                               \
    X(Colour, dialOtherColor, setDialOtherColor)                                           \
    X(Colour, dateColor, setDateColor)                                                     \
    X(Colour, weekColor, setWeekColor)                                                     \
    X(Colour, timeColor, setTimeColor)                                                     \
    X(Font, fontFamily, setFontFamily)                                                     \
    X(Font, dialDateFontFamily, setDialDateFontFamily)                                     \
    X(Font, dialWeekFontFamily, setDialWeekFontFamily)                                     \
    X(Date, formatDate, setFormatDate)                                                     \
    X(Time, formatTime, setFormatTime)

// Fields with rules of their own; their accessors are written out below.
#define KAVINFO_SPECIAL_FIELDS(X)                                                          \
    X(content)                                                                             \
    X(color)                                                                               \
    X(dateMultiLine)                                                                       \
    X(showStyle)                                                                           \
    X(showSpeed)                                                                           \
    X(heightAdjustment)                                                                    \
    X(rotate)                                                                              \
    X(gamma)                                                                               \
    X(gifSpeed)                                                                            \
    X(timerUnitCaption)                                                                    \
    X(sensorPara)                                                                          \
    X(sensorType)

// One content item of an area. Its whole state is a list of text fields whose field 0 is
// the item type; the text form joins them with the field separator.
class KAVInfo : public QObject
{
    Q_OBJECT
public:
    enum Type {
        Caption = 0, Picture = 1, Dial = 2, Date = 3, Video = 4, Timer = 5, RichText = 6,
        Animation = 7, Lunar = 8, Sheet = 9, OldSensor = 10, Sensor = 11
    };
    static constexpr int typeCount = 12;
    // The most frames one item's record in the play data holds.
    static constexpr int kMaxPlayFrames = 65535;

    enum class Field {
#define KAVINFO_ENUM_ACCESSOR(kind, getter, setter) getter,
#define KAVINFO_ENUM_SPECIAL(name) name,
        KAVINFO_TABLE_ACCESSORS(KAVINFO_ENUM_ACCESSOR)
        KAVINFO_SPECIAL_FIELDS(KAVINFO_ENUM_SPECIAL)
#undef KAVINFO_ENUM_ACCESSOR
#undef KAVINFO_ENUM_SPECIAL
        Count
    };

    KAVInfo(int type, int languageIndex, QObject *parent = nullptr);
    ~KAVInfo() override;

    // A deep copy, as its text form would read back; packSheet: a sheet's table goes through
    // its stored (packed) form on the way.
    KAVInfo *clone(QObject *parent = nullptr, bool packSheet = true) const;

    // ---- text form -----------------------------------------------------------------
    // The fields joined by the field separator; packSheet puts a sheet's table in its
    // stored (compressed, Base64) form into field 6.
    QString paraString(bool packSheet = false) const;
    // Reads, repairs and upgrades a text; unpackSheet for texts of stored documents.
    void setParaString(const QString &text, bool unpackSheet = false);
    // The default fields of type (10 leaves the item unchanged).
    void setDefaultPara(int type);

    int type() const;
    QStringList fields() const { return m_fields; }
    int languageIndex() const { return m_languageIndex; }
    QString defaultColor() const { return m_defaultColor; }
    QString defaultFontFamily() const { return m_defaultFontFamily; }
    // The family of the system's general font. The font database is asked once per
    // process: it answers slowly, and every new item needs the family.
    static QString generalFontFamily();

    static int minimumFieldCount(int type);
    static int fullFieldCount(int type);
    // Field index of an accessor for an item type; -1 when that type lacks it.
    static int fieldIndex(int type, Field field);

    // Separator tags ("-K)" tag "(V-") of the system's text forms. A plain text field
    // must hold none of H (fields), SP (preview ids, the drawer's item and area text) and
    // HPHMSG (the summary block that embeds the screen document); the sensor levels P, C,
    // S and d nest inside the sensor parameter only.
    static const QStringList &fieldSeparatorTags();
    static const QStringList &allSeparatorTags();
    // Removes the cores ("K)" tag "(V") of the given tags, also those that a removal
    // forms, in one pass; every other text, "K)" and "(V" included, stays as it is. A
    // text without such a core can never split a text it is joined into.
    static QString withoutSeparators(const QString &text,
                                     const QStringList &tags = fieldSeparatorTags());

    // ---- accessors made from the item tables ---------------------------------------
#define KAVINFO_ACCESSORS_Number(getter, setter)                                           \
    int getter() const { return numberField(Field::getter); }                              \
    void setter(int value) { setNumberField(Field::getter, value); }
#define KAVINFO_ACCESSORS_Flag(getter, setter)                                             \
    bool getter() const { return flagField(Field::getter); }                               \
    void setter(bool value) { setFlagField(Field::getter, value); }
#define KAVINFO_ACCESSORS_TEXT(getter, setter, fallback)                                   \
    QString getter() const { return textField(Field::getter, fallback); }                  \
    void setter(const QString &value) { setTextField(Field::getter, value); }
#define KAVINFO_ACCESSORS_Text(getter, setter) KAVINFO_ACCESSORS_TEXT(getter, setter, QString())
#define KAVINFO_ACCESSORS_Colour(getter, setter)                                           \
    KAVINFO_ACCESSORS_TEXT(getter, setter, m_defaultColor)
#define KAVINFO_ACCESSORS_Font(getter, setter)                                             \
    KAVINFO_ACCESSORS_TEXT(getter, setter, m_defaultFontFamily)
#define KAVINFO_ACCESSORS_Date(getter, setter)                                             \
    KAVINFO_ACCESSORS_TEXT(getter, setter, m_defaultDate)
#define KAVINFO_ACCESSORS_Time(getter, setter)                                             \
    KAVINFO_ACCESSORS_TEXT(getter, setter, m_defaultTime)
#define KAVINFO_ACCESSORS(kind, getter, setter) KAVINFO_ACCESSORS_##kind(getter, setter)
    KAVINFO_TABLE_ACCESSORS(KAVINFO_ACCESSORS)
#undef KAVINFO_ACCESSORS
#undef KAVINFO_ACCESSORS_Number
#undef KAVINFO_ACCESSORS_Flag
#undef KAVINFO_ACCESSORS_TEXT
#undef KAVINFO_ACCESSORS_Text
#undef KAVINFO_ACCESSORS_Colour
#undef KAVINFO_ACCESSORS_Font
#undef KAVINFO_ACCESSORS_Date
#undef KAVINFO_ACCESSORS_Time

    // ---- accessors with rules of their own -----------------------------------------
    QString content() const;
    void setContent(const QString &text);
    QString color() const;                  // sensors: only kinds other than 0
    void setColor(const QString &value);
    int showStyle() const;
    void setShowStyle(int value);
    int showSpeed() const;
    void setShowSpeed(int value);
    int heightAdjustment() const;           // 0 while the text is rotated
    void setHeightAdjustment(int value);
    int rotate() const;
    void setRotate(int value);              // stored as quarterTurns(value)
    // A turn by value quarter turns as 0..3: whole turns dropped, negative turns counted
    // the other way round (-1 is 3).
    static int quarterTurns(int value);
    double gamma() const;
    void setGamma(double value);
    bool isGif() const;
    int gifSpeed() const;                   // 2 for anything but a GIF picture
    void setGifSpeed(int value);
    bool dateMultiLine() const;
    void setDateMultiLine(bool value);      // date field 3, sensor field 6
    QString timerUnitCaption() const;       // "D-H-M-S" for other items
    // Four unit names joined by "-"; false (nothing stored) for any other shape.
    bool setTimerUnitCaption(const QString &value);

    // Picture path of a picture item, resolved from its content.
    QString picturePath() const { return m_picturePath; }
    // The file into which saveCaptureImage writes a video item's start frame.
    QString captureImagePath() const { return m_captureImagePath; }
    void setCaptureImagePath(const QString &path) { m_captureImagePath = path; }

    // ---- video ---------------------------------------------------------------------
    int videoFPS() const;
    int videoDuration() const;
    QSize videoSize() const;
    int videoSkipping() const;
    bool captureStartImage(QImage *out) const;
    // Writes the frame at captureStart to the capture image path; clears that path when
    // there is no frame or it cannot be written.
    bool saveCaptureImage();
    void decodeVideoImages(QSize size, QList<QImage> *frames, int ditherColourType,
                           int greyLevels) const;
    // The reader of a video item, its file opened when first asked for: copies of a screen
    // made for a run or a send open only the videos they draw, and where they draw them.
    KAVVideoSource *videoReader() const;

    // ---- sheet ---------------------------------------------------------------------
    // The table of a sheet item (the table editor and the sheet renderer reach its full
    // model through KAVTableModel::of).
    KAVSheetTable *sheetTable() const { return m_tableModel; }

    // ---- sensor --------------------------------------------------------------------
    int sensorType() const;                 // -1 for other items
    void setSensorType(int kind);
    QString sensorPara() const;
    // Refused (false) unless the entries have the shape of the sensor's kind.
    bool setSensorPara(const QString &text);
    QStringList sensorClassList() const;
    void updateSensorPara(QStringList &entries);
    void initSensorPara(int kind);
    int selfDefinedType(int classIndex = -1) const;
    QString selfDefinedPara(int classIndex = -1) const;
    void setSelfDefinedType(int type, int classIndex = -1);
    void setSelfDefinedPara(const QString &text, int classIndex = -1);
    static void levelTable(QStringList &rows, int table);
    void setSelfDefinedLevels(int table, int classIndex = -1);

    // ---- pages of caption, rich-text and sheet previews (not part of the text form)
    int pageCount() const { return m_pageCount; }
    void setPageCount(int count) { m_pageCount = count; }
    int currentPage() const { return m_currentPage; }
    void setCurrentPage(int page) { m_currentPage = page; }

private:
    // An item without fields yet, for a copy to give them at once (a new item's defaults
    // would only be thrown away).
    struct Blank
    {
    };
    KAVInfo(Blank, int languageIndex, QObject *parent);
    QStringList splitFields(const QString &text) const;
    // setParaString over a text already split into its fields.
    void setParaFields(QStringList fields, bool unpackSheet);
    // The sensor entries, short lists repaired for the sensor's kind: safe to index.
    QStringList repairedSensorEntries() const;
    int index(Field field) const;           // for this item's type, -1 when absent
    QString rawField(int i) const { return i >= 0 && i < m_fields.size() ? m_fields.at(i) : QString(); }
    bool setRawField(int i, const QString &value);

    int numberField(Field field) const;
    void setNumberField(Field field, int value);
    bool flagField(Field field) const;
    void setFlagField(Field field, bool value);
    QString textField(Field field, const QString &fallback) const;
    void setTextField(Field field, const QString &value);

    // The default field list of type (its text form read back), made once and shared.
    QStringList defaultFields(int type) const;
    QStringList buildDefaultFields(int type) const;
    QString resolvePicturePath(const QString &content) const;
    void openVideoFile() const;
    void storeSensorEntries(const QStringList &entries);
    // Entry and item position of a self-defined value; false when the kind has none.
    bool selfDefinedPosition(const QStringList &entries, int classIndex, bool typeValue,
                             int *entry, int *item) const;

    QStringList m_fields;
    int m_languageIndex;
    QString m_defaultColor = QStringLiteral("#ff0000");
    QString m_defaultDate = QStringLiteral("2030-08-01");
    QString m_defaultTime = QStringLiteral("12:00:00");
    QString m_defaultFontFamily;
    std::unique_ptr<KAVVideoSource> m_videoReader;
    mutable bool m_videoFileUnread = false; // the reader has yet to open the content file
    KAVSheetTable *m_tableModel = nullptr; // a child QObject of the item
    QString sheetDocument() const;
    QByteArray sheetBytes() const;
    void loadSheet(const QString &document);
    mutable QByteArray m_tableBytes;
    mutable quint64 m_tableSeen = 0;
    mutable bool m_tableWritten = false;
    KAVResource *m_resource = nullptr;
    QString m_picturePath;
    QString m_captureImagePath;
    int m_pageCount = 0;
    int m_currentPage = 0;
};
