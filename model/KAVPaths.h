#pragma once

#include <QString>

// Where the program keeps its own files, and the one way local paths become file
// URLs and back.
class KAVPaths
{
public:
    // The application folder, with a trailing "/": SORVANE_DATA_DIR when set, else the
    // executable's folder when it is writable, else the per-user data folder. Resolved
    // once; the folder is created when missing.
    static QString applicationFolder();
    // applicationFolder() + relative path.
    static QString appFile(const QString &relative);

    // The rule behind applicationFolder(), without side effects.
    static QString resolveApplicationFolder(const QString &override, const QString &executableDir,
                                            bool executableDirWritable, const QString &userDataDir);

    // A local path as a file URL ("file:///home/a/b.png"); an empty path gives "".
    static QString toFileUrl(const QString &localPath);
    // A file URL, a "qrc:" URL or a plain path as a path the file APIs open
    // ("qrc:/a.png" becomes ":/a.png"; a plain path is returned as it is).
    static QString toLocalPath(const QString &urlOrPath);
};

// Registers the program's compiled-in resources (the core library is static, so
// something has to name them). Called by main() and by the tests.
void sorvaneInitResources();
