#pragma once

#include <QImage>
#include <QQuickImageProvider>
#include <QSize>
#include <QString>

#include <atomic>
#include <memory>

#include "render/LEDImageDrawer.h"

class KAVRectSplit;
class LEDPreviewWork;

// Serves "image://ledimage/<id>" to QML: a 128 × 64 thumbnail of a screen division for
// ids beginning "split-", otherwise the preview of the item that
// "screen-K)SP(V-program-K)SP(V-area-K)SP(V-item-K)SP(V-nonce" names.
class LEDImageProvider : public QQuickImageProvider
{
public:
    // Large pictures' previews are drawn by work (none: every preview on the spot).
    explicit LEDImageProvider(LEDPreviewWork *work = nullptr);
    ~LEDImageProvider() override;

    // The requested size is not used. Ids that cannot be read give a black picture
    // (128 × 64 for divisions, 320 × 64 for previews); an id that names nothing gives a
    // null image.
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
    void setPreviewWork(LEDPreviewWork *work) { m_drawer.setPreviewWork(work); }

    static constexpr int kThumbnailWidth = 128;
    static constexpr int kThumbnailHeight = 64;
    static constexpr int kMalformedPreviewWidth = 320;
    static constexpr int kMalformedPreviewHeight = 64;

private:
    QImage splitThumbnail(const QString &id, QSize *size);
    QImage areaPreview(const QString &id, QSize *size);

    LEDImageDrawer m_drawer;
    std::unique_ptr<KAVRectSplit> m_split;
    std::atomic_bool m_warnedThread{false};
};
