/*
 * Saves, loads, lists and removes project files that hold screen groups as JSON. Saving turns the
 * groups into one array of group objects through groupDocument and projectText, and writes it
 * through a QSaveFile, so the old file is replaced only when the new one commits. Loading goes
 * from readProjectFile to readProjectBytes, a bounded read of a regular file only, then parses the
 * JSON and passes an object to readSingleScreen or an array to readGroups. These fill a
 * ReadOutcome with counts and flags, and it also takes ownership of the groups and screen the load
 * replaced. The other helpers pick free names beside a file for damaged or as-read copies, and
 * limit deletion to listed projects and time-stamped frames in one folder.
 */
#include "app/KAVProjectStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

#include "model/KAVScreenJson.h"
#include "model/ScreenGroup.h"
#include "model/KAVInfo.h"
#include "model/KAVPaths.h"
#include "model/KAVProgram.h"
#include "model/KAVPublicTools.h"
#include "model/KAVScreen.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
// Keys of each group object, shared by groupDocument and readGroups so that the written form and
// the read form stay in step.
const QString kCurIndex = QStringLiteral("curIndex");
const QString kScreenName = QStringLiteral("screenName");
const QString kUsedControllerNum = QStringLiteral("usedControllerNum");
const QString kScreens = QStringLiteral("screens");
} // namespace

// Defined here and not in the header because destroying the unique_ptr members needs ScreenGroup
// and KAVScreen complete, and only this file includes them.
KAVProjectStore::ReadOutcome::ReadOutcome() = default;
KAVProjectStore::ReadOutcome::ReadOutcome(ReadOutcome &&) noexcept = default;
KAVProjectStore::ReadOutcome &KAVProjectStore::ReadOutcome::operator=(ReadOutcome &&) noexcept = default;
KAVProjectStore::ReadOutcome::~ReadOutcome() = default;

const QStringList &KAVProjectStore::projectSuffixes()
{
    // Built once, on the first call; projectFileName only ever adds "prjg", and savedFiles matches
    // all five exactly as written.
    static const QStringList suffixes{QStringLiteral("prj"), QStringLiteral("prjs"),
                                      QStringLiteral("prj_d"), QStringLiteral("prjs_d"),
                                      QStringLiteral("prjg")};
    return suffixes;
}

QString KAVProjectStore::projectFileName(const QString &name)
{
    return name + QStringLiteral(".prjg");
}

QString KAVProjectStore::projectPath(const QString &name)
{
    // "show" becomes the application file "show.prjg", while "dir/show.prjs" is used as it stands;
    // any dot counts, so "my.show" is also taken as a path.
    return name.contains(QLatin1Char('.')) ? name : KAVPaths::appFile(projectFileName(name));
}

QJsonArray KAVProjectStore::groupDocument(const QList<ScreenGroup *> &groups, bool showClientByGroup)
{
    QJsonArray document;
    for (const ScreenGroup *group : groups) {
        QJsonArray screens;
        // A null slot is written as an empty object, which the reader turns into a new default
        // screen.
        for (const KAVScreen *screen : group->screens) {
            // Groups are always filled; an empty slot reads back as a new default screen.
            screens.append(screen ? KAVScreenJson::writeScreenJson(screen, showClientByGroup)
                                  : QJsonObject());
        }
        QJsonObject g;
        // curIndex is written as it stands; readGroups ignores it on reading when it lies outside
        // the slot range.
        g.insert(kCurIndex, group->curIndex);
        g.insert(kScreenName, group->screenName);
        g.insert(kUsedControllerNum, group->controllerText());
        g.insert(kScreens, screens);
        document.append(g);
    }
    return document;
}

QByteArray KAVProjectStore::projectText(const QList<ScreenGroup *> &groups, bool showClientByGroup)
{
    return QJsonDocument(groupDocument(groups, showClientByGroup)).toJson(QJsonDocument::Indented);
}

bool KAVProjectStore::writeProjectFile(const QString &name, const QList<ScreenGroup *> &groups,
                                       bool showClientByGroup, QString *reason)
{
    return writeProjectText(name, projectText(groups, showClientByGroup), reason);
}

namespace {
// Why a file could not be opened for a safe write, as the system says it: the file saver's own
// words for a file it found not writable name no reason.
QString openFailure(const QSaveFile &file)
{
#ifdef Q_OS_UNIX
    const QFileInfo info(file.fileName());
    // Only on Unix: an existing file without write permission, or a folder without write and
    // search permission (which the temporary file needs), gives the errno text from access().
    if (info.exists() && ::access(QFile::encodeName(info.absoluteFilePath()).constData(), W_OK) != 0)
        return qt_error_string(errno);
    if (::access(QFile::encodeName(info.absolutePath()).constData(), W_OK | X_OK) != 0)
        return qt_error_string(errno);
#endif
    // Otherwise, and on other systems, the saver's own message is all there is.
    return file.errorString();
}
} // namespace

bool KAVProjectStore::writeProjectText(const QString &name, const QByteArray &text, QString *reason)
{
    QSaveFile file(projectPath(name));
    // Copies the saver's error text into reason and yields false, so "commit() || failed()"
    // returns false with a reason.
    auto failed = [&file, reason] {
        if (reason)
            *reason = file.errorString();
        return false;
    };
    // Nothing has been created yet, so the old file stays as it was.
    if (!file.open(QIODevice::WriteOnly)) {
        if (reason)
            *reason = openFailure(file);
        return false;
    }
    // A text smaller than the file's buffer is written only when flushed, and commit()
    // would replace the old file even when that write fell short (a full disk): flushed
    // and checked here first.
    if (file.write(text) != text.size() || !file.flush()) {
        // The reason is taken before cancelWriting and commit can overwrite the error text; commit
        // after cancelWriting drops the temporary file and leaves the old one in place.
        failed();
        file.cancelWriting();
        file.commit();
        return false;
    }
    // Returns true only when the temporary file replaced the target.
    return file.commit() || failed();
}

KAVProjectStore::FileRead KAVProjectStore::readProjectBytes(const QString &path, QByteArray *bytes)
{
    // Every return other than Read leaves bytes empty, because each failure path clears it again.
    bytes->clear();
    QFile file;
#ifdef Q_OS_UNIX
    // Opened without waiting (a pipe would wait for a writer), then looked at through the
    // handle itself, so what is checked is what is read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // Only ENOENT counts as Missing; any other failure of open, such as denied permission, is
    // Failed.
    if (fd < 0)
        return errno == ENOENT ? FileRead::Missing : FileRead::Failed;
    struct stat status;
    if (::fstat(fd, &status) != 0) {
        ::close(fd);
        return FileRead::Failed;
    }
    // The type and size are checked on the open handle, so a file swapped in after the open is
    // never the one checked.
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        return FileRead::NotRegular;
    }
    if (status.st_size > kMaxProjectBytes) {
        ::close(fd);
        return FileRead::TooLarge;
    }
    // AutoCloseHandle gives the descriptor to QFile, which closes it when done; if this open
    // fails, the descriptor is closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return FileRead::Failed;
    }
#else
    // Without Unix calls, the checks go by path, and the open that follows is a separate step.
    const QFileInfo info(path);
    if (!info.exists())
        return FileRead::Missing;
    if (!info.isFile())
        return FileRead::NotRegular;
    if (info.size() > kMaxProjectBytes)
        return FileRead::TooLarge;
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileRead::Failed;
#endif
    // Read in steps into room for the size the file has: one read of the bound would take
    // the bound's memory for every project, however small. A file that grows past the bound
    // while it is read is refused.
    bytes->reserve(int(std::min(file.size(), kMaxProjectBytes)));
    // A 64 KiB buffer on the stack; each append below is at most this size, so the int casts
    // cannot overflow.
    char step[64 * 1024];
    while (true) {
        const qint64 got = file.read(step, sizeof step);
        if (got < 0) {
            bytes->clear();
            return FileRead::Failed;
        }
        if (got == 0)
            break;
        // With the 128 MiB bound (134217728 bytes), a file that grows past it during the loop is
        // refused even if fstat reported it smaller.
        if (bytes->size() + got > kMaxProjectBytes) {
            bytes->clear();
            return FileRead::TooLarge;
        }
        bytes->append(step, int(got));
    }
    // An empty file is also Read, with no bytes, and then fails to parse as JSON.
    return FileRead::Read;
}

QString KAVProjectStore::setAsidePath(const QString &path, const QDateTime &now)
{
    const QFileInfo file(path);
    // For a name that starts with a dot, such as ".prjg", completeBaseName is empty, so the whole
    // name becomes the stem: ".prjg.unreadable-<stamp>.prjg".
    const QString stem = file.completeBaseName().isEmpty() ? file.fileName() : file.completeBaseName();
    const QString suffix = file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix();
    const QString base = file.dir().filePath(
        stem + QStringLiteral(".unreadable-") + now.toString(QStringLiteral("yyyyMMdd-hhmmss")));
    QString aside = base + suffix;
    // exists() follows links and reports a dangling link as absent; the isSymLink test keeps such
    // a name from being chosen. Clashes try -2, -3 and so on before the suffix.
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = base + QLatin1Char('-') + QString::number(n) + suffix;
    return aside;
}

QString KAVProjectStore::keptAsReadPath(const QString &path, const QDateTime &now)
{
    const QFileInfo file(path);
    // Same scheme as setAsidePath, with ".before-" in place of ".unreadable-".
    const QString stem = file.completeBaseName().isEmpty() ? file.fileName() : file.completeBaseName();
    const QString suffix = file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix();
    const QString base =
        file.dir().filePath(stem + QStringLiteral(".before-") + now.toString(QStringLiteral("yyyyMMdd-hhmmss")));
    QString kept = base + suffix;
    for (int n = 2; QFileInfo::exists(kept) || QFileInfo(kept).isSymLink(); ++n)
        kept = base + QLatin1Char('-') + QString::number(n) + suffix;
    return kept;
}

KAVProjectStore::SetAside KAVProjectStore::setAside(const QString &damaged, const QDateTime &now, QString *aside)
{
    *aside = setAsidePath(damaged, now);
    // QFile::rename does not overwrite, so a name taken between setAsidePath and here makes the
    // move fail instead of replacing that file.
    if (QFile::rename(damaged, *aside))
        return SetAside::Moved;
    // Cleared so that a caller never sees a path unless the result is Moved.
    aside->clear();
    // A link is a file here too: only a name that holds nothing any more is gone.
    const QFileInfo still(damaged);
    return still.exists() || still.isSymLink() ? SetAside::InPlace : SetAside::Gone;
}

bool KAVProjectStore::writeNewFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // NewOnly makes the open fail when path already exists, so an existing file is never
    // overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    // A short write or a failed flush removes the partial file.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.close();
        file.remove();
        return false;
    }
    file.close();
    // Close can still report a failed final write, so the error is checked after it.
    if (file.error() != QFileDevice::NoError) {
        file.remove();
        return false;
    }
    return true;
}

KAVProjectStore::ReadOutcome KAVProjectStore::readProjectFile(const QString &name,
                                                              QList<ScreenGroup *> &groups,
                                                              int &currentGroup) const
{
    ReadOutcome outcome;
    QString path = projectPath(name);
    // When the name is not found, the application folder is joined in front of it as a plain
    // string and tried again.
    if (!QFile::exists(path))
        path = KAVPaths::applicationFolder() + path;
    if (!QFile::exists(path)) {
        outcome.form = ReadOutcome::Missing;
        // The caller's groups are untouched, so a new group is needed only when the caller had
        // none.
        outcome.needsNewGroup = groups.isEmpty();
        return outcome;
    }

    // The form stays Unreadable unless the parse below yields an object or an array.
    outcome.form = ReadOutcome::Unreadable;
    outcome.path = path;
    QByteArray bytes;
    outcome.fileRead = readProjectBytes(path, &bytes);
    QJsonDocument document;
    if (outcome.fileRead == FileRead::Read) {
        // The digest is taken from every successful read, even when the parse then fails; the
        // bytes are kept only when the parse succeeds.
        outcome.digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
        QJsonParseError error;
        document = QJsonDocument::fromJson(bytes, &error);
        // A failed parse leaves a null document, which is neither an object nor an array.
        if (error.error != QJsonParseError::NoError)
            document = QJsonDocument();
        else
            outcome.bytes = std::move(bytes);
    }

    if (document.isObject()) {
        readSingleScreen(document.object(), name, outcome, groups, currentGroup);
    } else if (document.isArray()) {
        // The new groups are built apart, and the old ones move into retiredGroups instead of
        // being deleted, so the caller's pointers stay valid until the outcome is released.
        QList<ScreenGroup *> fresh;
        readGroups(document.array(), outcome, fresh);
        for (ScreenGroup *old : qAsConst(groups))
            outcome.retiredGroups.emplace_back(old);
        groups = fresh;
        // Set to 0 even when no group was read; needsNewGroup is then set below.
        currentGroup = 0;
        outcome.form = ReadOutcome::Groups;
    }
    if (groups.isEmpty())
        outcome.needsNewGroup = true;
    // Several screens may name the same missing picture.
    outcome.leftOut.removeDuplicates();
    return outcome;
}

void KAVProjectStore::readSingleScreen(const QJsonObject &object, const QString &name,
                                       ReadOutcome &outcome, QList<ScreenGroup *> &groups,
                                       int &currentGroup) const
{
    // Set even when the screen is refused below, so the caller learns the file was found and was a
    // single screen.
    outcome.form = ReadOutcome::SingleScreen;
    KAVScreenJson::ReadResult read = m_json.readScreenJson(object);
    outcome.unknownArea = read.unknownArea;
    outcome.droppedAreas += read.droppedAreas;
    outcome.leftOut << read.leftOut;
    if (read.status == KAVScreenJson::ChecksumMismatch)
        ++outcome.checksumFailures;
    if (read.hasShowClientByGroup) {
        outcome.hasShowClientByGroup = true;
        outcome.showClientByGroup = read.showClientByGroup;
    }
    // A refused screen leaves groups and currentGroup as they were.
    if (!read.screen) {
        outcome.needsNewGroup = true;
        return;
    }
    if (read.hasShowSystemFonts) {
        outcome.hasShowSystemFonts = true;
        outcome.showSystemFonts = read.screen->showSystemFonts;
    }

    KAVScreen *screen = read.screen.release();
    // -1 is resolved from the name's extension, cut to five characters: ".prjs" and ".prjs_d" give
    // 1, while ".prj", ".prj_d" (".prj_") and ".prjg" give 2.
    if (screen->mainViewEdition == -1) {
        const QString extension = name.mid(name.lastIndexOf(QLatin1Char('.'))).left(5);
        screen->mainViewEdition = extension == QLatin1String(".prjs") ? 1 : 2;
    }
    ScreenGroup::ensureProgram(screen, m_json.languageIndex());
    // An out-of-range index, including -1, gets a new group with default screens, appended and
    // made current.
    if (currentGroup < 0 || currentGroup >= groups.size()) {
        // Nothing to put the screen into yet: it gets a group of its own.
        auto *group = new ScreenGroup;
        group->fillEmptySlots(m_json.settings(), m_json.languageIndex());
        groups.append(group);
        currentGroup = groups.size() - 1;
    }
    // The screen that was in the slot goes into the outcome instead of being deleted, because the
    // caller may still point at it.
    outcome.retiredScreen.reset(groups.at(currentGroup)->setScreen(screen));
}

void KAVProjectStore::readGroups(const QJsonArray &array, ReadOutcome &outcome,
                                 QList<ScreenGroup *> &fresh) const
{
    for (const QJsonValue &value : array) {
        const QJsonObject element = value.toObject();
        // A value that is not an object reads as an empty object and is skipped like one without
        // "screens".
        if (!element.contains(kScreens))
            continue;
        // Held by a unique_ptr until it is appended, so a skipped or unfinished group cannot leak.
        auto group = std::make_unique<ScreenGroup>();
        if (element.contains(kScreenName))
            group->screenName = element.value(kScreenName).toString();
        if (element.contains(kUsedControllerNum))
            group->setControllerText(element.value(kUsedControllerNum).toString());

        const QJsonArray screens = element.value(kScreens).toArray();
        for (const QJsonValue &sv : screens) {
            KAVScreenJson::ReadResult read = m_json.readScreenJson(sv.toObject());
            // Unlike the single-screen path, the flag is ORed across screens, so any one unknown
            // area sets it.
            outcome.unknownArea = outcome.unknownArea || read.unknownArea;
            outcome.droppedAreas += read.droppedAreas;
            outcome.leftOut << read.leftOut;
            if (read.status == KAVScreenJson::ChecksumMismatch)
                ++outcome.checksumFailures;
            if (read.hasShowClientByGroup) {
                outcome.hasShowClientByGroup = true;
                outcome.showClientByGroup = read.showClientByGroup;
            }
            // A refused screen leaves its slot empty, and fillEmptySlots fills it with a default
            // screen below.
            if (!read.screen)
                continue;
            if (read.hasShowSystemFonts) {
                outcome.hasShowSystemFonts = true;
                outcome.showSystemFonts = read.screen->showSystemFonts;
            }
            ScreenGroup::ensureProgram(read.screen.get(), m_json.languageIndex());
            // A second screen for the same slot replaces the first, which nobody has seen.
            delete group->setScreen(read.screen.release());
        }
        group->fillEmptySlots(m_json.settings(), m_json.languageIndex());

        // A non-numeric curIndex reads as 0 through toInt, and so selects the first slot.
        if (element.contains(kCurIndex)) {
            // A slot that does not exist keeps the slot of the last screen read.
            const int index = element.value(kCurIndex).toInt();
            if (index >= 0 && index < ScreenGroup::kSlotCount)
                group->curIndex = index;
        }
        // Ownership passes to the raw list, which readProjectFile hands to the caller.
        fresh.append(group.release());
    }
}

QStringList KAVProjectStore::savedFiles(const QString &folder)
{
    QStringList names;
    const QDir dir(folder);
    // The listing also holds "." and ".."; their text after the last dot is empty and never
    // matches a suffix.
    const QStringList entries = dir.entryList();
    for (const QString &entry : entries) {
        const int dot = entry.lastIndexOf(QLatin1Char('.'));
        // Only regular files are projects: a pipe or a device under a project's name
        // would never open, or never end.
        if (dot >= 0 && projectSuffixes().contains(entry.mid(dot + 1), Qt::CaseSensitive)
            && QFileInfo(dir.filePath(entry)).isFile())
            names << entry;
    }
    return names;
}

QString KAVProjectStore::savedFileText(const QString &folder)
{
    return savedFiles(folder).join(KAVPublicTools::fieldSeparator());
}

bool KAVProjectStore::removeSavedProjectFile(const QString &folder, const QString &name)
{
    // Only what the listing offered: no path, no other kind of file.
    if (name.isEmpty() || !savedFiles(folder).contains(name))
        return false;
    // The file type is checked again at removal, because the folder may have changed since
    // savedFiles looked.
    const QString path = QDir(folder).filePath(name);
    return QFileInfo(path).isFile() && QFile::remove(path);
}

QString KAVProjectStore::programContent(const KAVScreen *screen, int index)
{
    // A null screen or an index outside programs gives an empty string.
    if (!screen || index < 0 || index >= screen->programs.size())
        return QString();
    return screen->programs.at(index)->contentText();
}

QString KAVProjectStore::videoFramePath(const QString &folder, const QDateTime &now)
{
    // Fourteen digits of time to the second, so two calls within the same second give the same
    // path.
    return QDir(folder).filePath(now.toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral("_v.png"));
}

bool KAVProjectStore::isVideoFramePath(const QString &folder, const QString &path)
{
    // Matches exactly the names videoFramePath makes: fourteen digits followed by "_v.png".
    static const QRegularExpression frameName(QStringLiteral("^[0-9]{14}_v\\.png$"));
    const QFileInfo file(path);
    // Both folders are made absolute and cleaned before comparing, so "a/./b" and "a/b" compare
    // equal; a relative path resolves against the current directory.
    return !path.isEmpty() && frameName.match(file.fileName()).hasMatch()
           && QDir::cleanPath(file.absolutePath()) == QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

void KAVProjectStore::removeVideoTmpFile(KAVInfo *item, const QString &folder)
{
    // A picture item's path is its picture, which may well be an imported file.
    if (!item || item->type() != KAVInfo::Video)
        return;
    const QString path = item->captureImagePath();
    if (isVideoFramePath(folder, path) && QFileInfo(path).isFile())
        QFile::remove(path);
    // The item forgets its path even when the file was not ours and was left in place.
    item->setCaptureImagePath(QString());
}
