#pragma once

#include <QSet>
#include <QString>
#include <QVector>

#include "app/KAVFileChooser.h"

class KAVInfo;
class KAVResource;

// How files from the operator's disk enter the document: the kinds of file requests,
// the copies of imported pictures in the user-resource folder and their catalogue
// entries, and the crop hand-off of picture and video items. Knows nothing of QML.
class KAVMediaImport
{
public:
    // Kinds of file requests.
    enum Kind {
        PictureItem = 0,
        AreaBackground = 1,
        VideoContent = 2,
        UserFont = 3,
        Firmware = 4,
        ProgramBackground = 5,
        Workbook = 6,
        ExportFolder = 7,
        ControllerFirmware = 8,
        Border = 9,
        Texture = 10,
        CategoryImage = 100, // + the category's position in the catalogue
    };

    // Copies are named by a number below this.
    static constexpr int kNameRange = 100000;
    // Random names tried before the lowest free number is taken.
    static constexpr int kMaxDraws = 32;
    static constexpr int kMaxBorderHeight = 16;

    // The chooser request of a kind: its name filter and how much it selects.
    static KAVFileChooser::Request request(int kind);

    // The local file a chosen path or "file:" URL names; empty for anything else (other
    // URL schemes, resources, a file URL of another host).
    static QString localFile(const QString &pathOrUrl);

    // "gif-" + index + "-" + the scale mode of the previous background (its field 2
    // when that is 0 to 4, else 0).
    static QString backgroundPara(int index, const QString &previous);

    // Four non-negative integers joined by "-": a crop the crop popup may store.
    static bool isCropText(const QString &text);

    KAVMediaImport(KAVResource *catalogue, const QString &folder);

    QString folder() const { return m_folder; }

    // Catalogue position of the category a kind imports into; -1 for kinds that import
    // no picture, categories past the catalogue and the colour category.
    int categoryOf(int kind) const;

    enum class Failure { None, Unreadable, BorderTooHigh, CopyFailed, Refused, TooLarge };
    struct Imported
    {
        Failure failure = Failure::None;
        QString message; // the operator's text for TooLarge
        QString type;    // the category's type key
        int index = -1;  // the new item's position
        QString address; // its address for QML images
        QString name;    // the copy's file name
    };
    // Copies a readable picture into the folder and appends it to the category; on any
    // failure nothing is copied and nothing appended. Borders are at most 16 pixels high;
    // a picture whose declared size is past KAVPictureReader's bounds is TooLarge.
    Imported importPicture(const QString &source, int categoryPosition);

    // importPicture in three steps, so that the decoding can leave the window's thread.
    // First what the picture's header and the category tell at once (a failure, TooLarge
    // with its message), and whether decoding it takes long (KAVPictureReader::readsLong).
    Imported checkPicture(const QString &source, int categoryPosition, bool *readsLong = nullptr) const;
    // Then a decoding at a small size shows that it reads (None, Unreadable, or
    // BorderTooHigh for a border); touches nothing but the file, on any thread.
    static Failure readPicture(const QString &source, bool border);
    // Last the copy and the catalogue entry of a picture that checked and read.
    Imported addPicture(const QString &source, int categoryPosition);

    // The new name of a copy of source in folder: a number below kNameRange, "." and
    // the source's suffix, neither an existing file nor an imported catalogue item.
    // Random first; after kMaxDraws taken draws the lowest free number. Empty when the
    // copy failed or every number is taken.
    QString copyToFolder(const QString &source, const QString &folder) const;

    // What the crop popup opens on.
    struct Crop
    {
        QString path; // address of the image
        int left = 0, top = 0, width = 0, height = 0;
    };
    // A picture item's catalogue picture, or a video item's start frame saved to
    // frameFile (kept until cropClosed). False when there is nothing to crop.
    bool cropOf(KAVInfo *item, const QString &frameFile, Crop *out);
    // The popup closed: the saved frame is deleted, the video item forgets it.
    void cropClosed(KAVInfo *current);
    QString pendingFrame() const { return m_frame; }

private:
    QSet<QString> importedNames() const;

    KAVResource *m_catalogue;
    QString m_folder;
    QString m_frame; // the video frame saved for the crop popup
};
