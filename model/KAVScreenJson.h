#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class KAVInfo;
class KAVRect;
class KAVResource;
class KAVScreen;
class KAVSettings;

// The document form of one screen ("Screen" with its programs, areas and items) and its
// checksum. One writer serves the project files, the copy embedded in the play data and
// the cloud; the reader rebuilds a screen from any of them, repairing older documents.
//
// Nothing here touches objects of the GUI thread: both directions run on whatever thread
// holds the screen (the generator works on its own clone). What the reader learns for the
// program as a whole comes back in ReadResult; the caller applies it.
class KAVScreenJson
{
public:
    // The content size a clock-like item needs when laid out for an area of the given
    // size inside a border of the given thickness, on a screen of the given height (the
    // layout depends on it: the drawer is told before it lays out): the drawer's content
    // width and height after its layout. The area's minimum size becomes this plus the
    // border on each side.
    using ContentMeasure =
        std::function<QSize(KAVInfo *item, const QSize &area, int laceHeight, int screenHeight)>;

    // Used until a drawer is plugged in: the smallest area the editor allows (8 x 14), so
    // that a clock-like area read without a drawer keeps the minimum of a new area plus
    // its border.
    static QSize defaultContentSize(KAVInfo *item, const QSize &area, int laceHeight,
                                    int screenHeight);

    static const char *checksumKey() { return "Checksums"; }

    // ---- writing -------------------------------------------------------------------
    // {"Screen": ...} with the program-wide "showClientByGroup" (project files, cloud).
    static QJsonObject writeScreenJson(const KAVScreen *screen, bool showClientByGroup);
    // {"Screen": ...} without "showClientByGroup": the copy the play data embeds.
    static QJsonObject screenToJson(const KAVScreen *screen);

    // ---- checksum ------------------------------------------------------------------
    // The indented text the checksum and the files are made of.
    static QByteArray toIndentedJson(const QJsonObject &document);
    // Sum of the unsigned bytes of the indented text of document (which must not hold
    // "Checksums"), wrapping at 2^32.
    static quint32 checksum(const QJsonObject &document);
    // Replaces "Checksums" with the sum of the rest, stored as a signed 32-bit number.
    static void addChecksum(QJsonObject &document);
    // The indented text of document with its checksum added, written once.
    static QByteArray checksummedJson(QJsonObject document);
    // checksummedJson(screenToJson(screen)), the same bytes, written straight from the
    // screen: the play data embeds it on every run, and on a small screen the object tree
    // costs as much as a tenth of the run.
    static QByteArray checksummedScreenJson(const KAVScreen *screen);

    // ---- reading -------------------------------------------------------------------
    enum Status {
        Ok,
        NoScreen,           // no "Screen" key: nothing read, nothing reported
        ChecksumMismatch,   // "ReadScreenFailed" written; the caller reports "ReadBackCheckFailed"
    };

    struct ReadResult
    {
        Status status = NoScreen;
        std::unique_ptr<KAVScreen> screen;    // the new screen, owned by the caller
        bool unknownArea = false;             // an area type this version lacks became a caption
        int droppedAreas = 0;                 // areas past what a program holds, left out
        // Border, background and texture references naming pictures that neither the
        // program nor the catalogue holds, as they were read; each became "none".
        QStringList leftOut;
        bool hasShowClientByGroup = false;    // the document carried the program-wide flag
        bool showClientByGroup = false;
        bool hasShowSystemFonts = false;      // the caller updates its system font list
        qint32 storedChecksum = 0;            // on ChecksumMismatch
        quint32 computedChecksum = 0;
    };

    // settings: the controller catalogue new screens are built for. resource: the
    // catalogue that background, border and texture references are checked against.
    explicit KAVScreenJson(KAVSettings *settings, KAVResource *resource = nullptr);

    void setSettings(KAVSettings *settings) { m_settings = settings; }
    KAVSettings *settings() const { return m_settings; }
    KAVResource *resource() const { return m_resource; }
    // Language index of new content items.
    void setLanguageIndex(int index) { m_languageIndex = index; }
    int languageIndex() const { return m_languageIndex; }
    void setContentMeasure(ContentMeasure measure);
    // Where a document that fails its checksum is written (default: "ReadScreenFailed"
    // in the application folder).
    void setFailureFile(const QString &path) { m_failureFile = path; }
    QString failureFile() const;

    ReadResult readScreenJson(QJsonObject document) const;

private:
    KAVRect *readRect(const QJsonObject &object, const QSize &screenSize, ReadResult &result) const;
    void applyMinimumSize(KAVRect *rect, int screenHeight) const;
    void writeFailureFile(const QJsonObject &document) const;

    KAVSettings *m_settings;
    KAVResource *m_resource;
    int m_languageIndex = 2;
    ContentMeasure m_measure;
    QString m_failureFile;
};
