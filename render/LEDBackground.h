#pragma once

#include <QImage>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>


class KAVResource;

// One background parameter loaded for a target size: the image frames that lie behind
// an area's text (a colour, recoloured templates, a scaled picture) and, independently,
// the frames of a texture that colours the text. Reusable: every setBackground starts
// from empty. Nothing here reports errors; a parameter that loads nothing leaves the
// object inactive and every drawing call then does nothing.
class LEDBackground : public QObject
{
    Q_OBJECT
public:
    // Reads the process-wide catalogue.
    explicit LEDBackground(QObject *parent = nullptr);
    // Reads that catalogue (the process-wide one when null).
    LEDBackground(KAVResource *resource, QObject *parent);

    void setBackground(const QString &parameter, int width, int height);
    // Loads the "-" fields of an image part for the current target size.
    void parsePara(const QStringList &fields);

    // Draw one frame into out: created at the frame size (texture: the target size) when
    // null, else drawn into without resizing. Indexes are clamped to the frames there are.
    void drawImageFrame(int frame, QImage *out) const;
    void drawTextureFrame(int frame, QImage *out) const;
    // The last image frame repeated from (0, 0) over the target size.
    void drawTiled(QImage *out) const;

    // The pixels that drawTiled gives inside part (target coordinates; pixels outside the
    // target are 0), as an image of part's size, without drawing the whole target. Null
    // when there is no image or the part cannot be allocated.
    QImage tiledPart(const QRect &part) const;
    // The same pixels handed over a row at a time (row y of part, part.width() pixels, valid
    // during the call), without an image of part's size; false, and no rows, when there
    // is no image.
    bool forEachTiledRow(const QRect &part,
                         const std::function<void(int, const QRgb *)> &take) const;

    QSize frameSize(bool texture) const { return texture ? m_textureTargetSize : m_frameSize; }
    int frameCount(bool texture) const { return texture ? m_textureFrameCount : m_imageFrameCount; }
    bool hasImage() const { return m_hasImage; }
    bool hasTexture() const { return m_hasTexture; }
    bool isActive() const { return m_hasImage || m_hasTexture; }

    // Whether the first file a parameter names holds more than one image; an empty
    // parameter means the loaded one.
    bool isAnimated(const QString &parameter = QString()) const;
    // The catalogue's category index of the parameter's kind, -1 when it has none.
    int typeIndex(const QString &parameter = QString()) const;

    // What was loaded, for callers that place the frames themselves.
    QString parameter() const { return m_parameter; }
    QSize targetSize() const { return m_targetSize; }
    int scaleMode() const { return m_scaleMode; }
    QStringList colourList() const { return m_colourList; }
    QVector<QRect> placements() const { return m_placements; }
    QSize textureSize() const { return m_textureSize; }
    QRect textureRect() const { return m_textureRect; }

private:
    void clear();
    // The picture and placement of an image frame (templates recoloured).
    void frameSource(int frame, QImage *image, QRect *place) const;
    void loadTexture(int number);
    // File paths (or, for "color", colour values) of the kind's listed entries.
    QStringList resolve(const QString &kind, const QString &names) const;
    void placePictures(const QString &kind, const QStringList &fields);
    bool isSimple() const;

    QString m_parameter;
    QSize m_frameSize;
    QSize m_targetSize;
    int m_imageFrameCount = 0;
    bool m_hasImage = false;
    int m_scaleMode = 0;
    QStringList m_colourList;
    QVector<QImage> m_imageFrames;
    QVector<QRect> m_placements;
    QSize m_textureSize;
    QSize m_textureTargetSize;
    QRect m_textureRect;
    int m_textureFrameCount = 0;
    QVector<QImage> m_textureFrames;
    bool m_hasTexture = false;
    KAVResource *m_resource;
    // The kind of the loaded image part ("simple" frames are recoloured when drawn).
    QString m_kind;
};
