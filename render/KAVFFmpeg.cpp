#include "render/KAVFFmpeg.h"

#include <QDir>
#include <QLibrary>
#include <QStringList>
#include <QtGlobal>

namespace {
// The libraries of the FFmpeg the program was built against, by their major versions.
int majorVersion(const char *library)
{
    const QByteArray name(library);
    if (name == "avutil")
        return LIBAVUTIL_VERSION_MAJOR;
    if (name == "swscale")
        return LIBSWSCALE_VERSION_MAJOR;
    if (name == "avcodec")
        return LIBAVCODEC_VERSION_MAJOR;
    return LIBAVFORMAT_VERSION_MAJOR;
}

// The library as QLibrary looks for it: by its name where the system looks, or by its
// path in the folder the environment names.
QString libraryPath(const char *library)
{
    const QString folder = qEnvironmentVariable("SORVANE_FFMPEG_DIR");
    const QString name = QString::fromLatin1(library);
    return folder.isEmpty() ? name : QDir(folder).filePath(QStringLiteral("lib") + name);
}

KAVFFmpeg *load()
{
    static KAVFFmpeg loaded;
    bool complete = true;
    // The libraries stay loaded for the rest of the run (QLibrary never unloads them here).
#define SORVANE_FFMPEG_RESOLVE(library, name)                                                  \
    loaded.name = reinterpret_cast<decltype(&::name)>(                                         \
        QLibrary::resolve(libraryPath(#library), majorVersion(#library), #name));               \
    if (!loaded.name) {                                                                        \
        qWarning("video: %s not found in lib%s.so.%d", #name, #library, majorVersion(#library)); \
        complete = false;                                                                      \
    }
    SORVANE_FFMPEG_FUNCTIONS(SORVANE_FFMPEG_RESOLVE)
#undef SORVANE_FFMPEG_RESOLVE
    if (!complete)
        return nullptr;
    // A broken file would otherwise fill the console with FFmpeg's warnings.
    loaded.av_log_set_level(AV_LOG_ERROR);
    return &loaded;
}
} // namespace

const KAVFFmpeg *KAVFFmpeg::functions()
{
    static const KAVFFmpeg *const functions = load();
    return functions;
}

QString KAVFFmpeg::libraryNames()
{
    QStringList names;
    for (const char *library : {"avformat", "avcodec", "avutil", "swscale"})
        names << QStringLiteral("lib%1.so.%2").arg(QLatin1String(library)).arg(majorVersion(library));
    return names.join(QStringLiteral(", "));
}
