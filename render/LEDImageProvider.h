#pragma once

#include <QQuickImageProvider>

// Serves "image://ledimage/<id>" previews to QML. Until the renderer is written every
// preview is an empty (transparent) picture of the requested size.
class LEDImageProvider : public QQuickImageProvider
{
public:
    LEDImageProvider();
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};
