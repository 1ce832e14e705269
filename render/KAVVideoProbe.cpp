#include "render/KAVVideoProbe.h"

#include <QFileInfo>
#include <QImage>

#include <memory>

#include "render/KAVFFmpeg.h"
#include "render/KAVVideoToImageList.h"

KAVVideoProbe::Verdict KAVVideoProbe::check(const QString &path)
{
    // A pipe or a device is never handed to the decoder: it could wait or read forever.
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile())
        return Verdict::NotVideo;
    std::unique_ptr<KAVVideoToImageList> reader(KAVVideoToImageList::create());
    reader->openVideo(file.absoluteFilePath());
    QImage first;
    if (reader->frameCount() > 0 && reader->imageAt(&first, 0) && !first.isNull())
        return Verdict::Video;
    return KAVFFmpeg::functions() ? Verdict::NotVideo : Verdict::NoLibraries;
}
