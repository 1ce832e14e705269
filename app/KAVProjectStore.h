#pragma once

#include <QJsonArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class KAVInfo;
class KAVScreen;
class KAVScreenJson;
class ScreenGroup;

// Project files: the screen groups written as one JSON document in the application
// folder, read back (also documents holding a single screen), listed and removed.
//
// Reading never deletes anything the caller may still point at: groups and screens it
// replaces come back in the ReadOutcome and die with it, so the caller selects the new
// current objects first and lets the outcome go afterwards.
class KAVProjectStore
{
public:
    explicit KAVProjectStore(const KAVScreenJson &json) : m_json(json) {}

    // Extensions of saved projects, matched exactly.
    static const QStringList &projectSuffixes();

    // name + ".prjg"
    static QString projectFileName(const QString &name);
    // A name with a "." is a path and is used as it stands; any other name is a project
    // in the application folder.
    static QString projectPath(const QString &name);

    // The group form: one object per group with its four screens.
    static QJsonArray groupDocument(const QList<ScreenGroup *> &groups, bool showClientByGroup);
    // The group form as the file holds it (indented JSON).
    static QByteArray projectText(const QList<ScreenGroup *> &groups, bool showClientByGroup);

    // Writes the group form through a temporary file that replaces the old one only once
    // it is complete. False when anything failed, with the system's reason in *reason (when
    // given); the old file is then untouched.
    static bool writeProjectFile(const QString &name, const QList<ScreenGroup *> &groups,
                                 bool showClientByGroup, QString *reason = nullptr);
    // The same for a text already made.
    static bool writeProjectText(const QString &name, const QByteArray &text, QString *reason = nullptr);

    // No project file is read past this size: larger ones are not projects this program
    // wrote, and no JSON document this large can be read anyway.
    static constexpr qint64 kMaxProjectBytes = qint64(128) << 20;
    enum class FileRead { Read, Missing, NotRegular, TooLarge, Failed };
    // Reads a project file into bytes: only a regular file (links followed) of at most
    // kMaxProjectBytes. A pipe, a device or a socket is never opened for reading, so
    // nothing here waits for a writer or reads without end.
    static FileRead readProjectBytes(const QString &path, QByteArray *bytes);

    // Where a project of the last run that could not be read is set aside: beside it,
    // under its name with "unreadable" and the time, and a free name.
    static QString setAsidePath(const QString &path, const QDateTime &now);
    // Where a project whose reading changed it is kept as it was read: beside it, as
    // <name>.before-<yyyyMMdd-hhmmss> with its own extension, and a free name.
    static QString keptAsReadPath(const QString &path, const QDateTime &now);

    // Moving an unreadable project of the last run aside.
    enum class SetAside {
        Moved,   // it is at the path given
        Gone,    // it was no longer there: something else moved or removed it
        InPlace, // it could not be moved and stays where it was
    };
    static SetAside setAside(const QString &damaged, const QDateTime &now, QString *aside);
    // Writes bytes to a new file at path (never over an existing one). False when it could
    // not be written whole; nothing is left behind then.
    static bool writeNewFile(const QString &path, const QByteArray &bytes);

    struct ReadOutcome
    {
        enum Form {
            Missing,        // no such file under either path; nothing changed
            Unreadable,     // not JSON, empty, or neither object nor array; nothing changed
            SingleScreen,   // one screen went into the current group
            Groups,         // the group list was replaced
        };
        Form form = Missing;
        // The caller's result: false only for Missing.
        bool found() const { return form != Missing; }
        // The file looked at (after the application folder was tried), when there was one.
        QString path;
        // Why an Unreadable file was not read.
        FileRead fileRead = FileRead::Missing;
        // SHA-1 of the bytes read, and the bytes themselves.
        QByteArray digest;
        QByteArray bytes;
        // The caller adds a new screen group (addScreen): the list is empty, or the
        // single screen of the file was refused.
        bool needsNewGroup = false;
        // An area type this version lacks was turned into a caption ("needLatestVersion").
        bool unknownArea = false;
        // Screens refused for their checksum ("ReadBackCheckFailed" each).
        int checksumFailures = 0;
        // Areas left out: past what a program holds, or not readable.
        int droppedAreas = 0;
        // Border, background and texture references to pictures nobody holds, left out.
        QStringList leftOut;
        // Program-wide flags of the last screen that carried them.
        bool hasShowClientByGroup = false;
        bool showClientByGroup = false;
        bool hasShowSystemFonts = false;
        bool showSystemFonts = false;
        // What the read replaced; deleted with the outcome.
        std::vector<std::unique_ptr<ScreenGroup>> retiredGroups;
        std::unique_ptr<KAVScreen> retiredScreen;

        ReadOutcome();
        ReadOutcome(ReadOutcome &&) noexcept;
        ReadOutcome &operator=(ReadOutcome &&) noexcept;
        ~ReadOutcome();
    };

    // Reads a project into groups. The group form swaps in new groups and makes the first
    // current; the single-screen form puts the screen into the current group (a new one
    // when there is none) and makes its slot current.
    ReadOutcome readProjectFile(const QString &name, QList<ScreenGroup *> &groups,
                                int &currentGroup) const;

    // Saved projects in the application folder, in directory order.
    static QStringList savedFiles(const QString &folder);
    // The listing as the main window takes it: names joined by the field separator.
    static QString savedFileText(const QString &folder);
    // Deletes folder + name when name is one of the saved projects listed there (a plain
    // file name with its extension); anything else is refused.
    static bool removeSavedProjectFile(const QString &folder, const QString &name);

    // The one-line summary of program index of the screen; empty outside the list.
    static QString programContent(const KAVScreen *screen, int index);
    // The temporary frame a video item is cropped on: folder + time stamp + "_v.png".
    static QString videoFramePath(const QString &folder, const QDateTime &now);
    // True for a path videoFramePath could have made for folder.
    static bool isVideoFramePath(const QString &folder, const QString &path);
    // A video item forgets its temporary frame, which is deleted when it is one of ours in
    // folder; any other item and any other file are left alone.
    static void removeVideoTmpFile(KAVInfo *item, const QString &folder);

private:
    void readGroups(const QJsonArray &array, ReadOutcome &outcome,
                    QList<ScreenGroup *> &fresh) const;
    void readSingleScreen(const QJsonObject &object, const QString &name, ReadOutcome &outcome,
                          QList<ScreenGroup *> &groups, int &currentGroup) const;

    const KAVScreenJson &m_json;
};
