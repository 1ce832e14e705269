#pragma once

#include <QString>

// Where the program keeps its own files, and the one way local paths become file
// URLs and back.
class KAVPaths
{
public:
    // The folder of everything the program writes (projects, the autosave, downloads,
    // password histories, logs), with a trailing "/": SORVANE_DATA_DIR when set, else the
    // per-user data folder, never the executable's folder (a build tree is deleted and
    // rebuilt, and the user's projects must not go with it). Resolved once; the folder is
    // created when missing.
    static QString applicationFolder();
    // The same folder, resolved without making it (the start makes it as it takes the
    // folder's lock).
    static QString applicationFolderPath();
    // applicationFolder() + relative path.
    static QString appFile(const QString &relative);

    // The rule behind applicationFolder(), without side effects.
    static QString resolveApplicationFolder(const QString &override, const QString &userDataDir);

    // A local path as a file URL ("file:///home/a/b.png"); an empty path gives "".
    static QString toFileUrl(const QString &localPath);
    // A file URL, a "qrc:" URL or a plain path as a path the file APIs open
    // ("qrc:/a.png" becomes ":/a.png"; a plain path is returned as it is).
    static QString toLocalPath(const QString &urlOrPath);
};

// Registers the program's compiled-in resources (the core library is static, so
// something has to name them). Called by main() and by the tests.
void sorvaneInitResources();
