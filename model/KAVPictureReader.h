#pragma once

#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>

#include <memory>

// Every picture the program decodes from a file (an imported picture, a picture area, a
// GIF's frames, a background, a border) is read through here: its declared size is read
// first, before any pixel, and nothing past the bounds below is decoded. A few dozen bytes
// can declare a picture of gigabytes, and stored pictures are drawn on the window's thread.
// JPEG pictures (photos) are decoded at no more than the size they are shown at; other
// formats are decoded whole, so their declared size is bounded more tightly.
class KAVPictureReader
{
public:
    // The most pixels one picture (or one frame) is decoded at: 4096 x 4096.
    static constexpr qint64 kMaxPixels = qint64(1) << 24;
    // A JPEG picture (a photo) may declare up to 8192 x 8192: it is decoded scaled down. The
    // editor's crop view still shows it whole.
    static constexpr qint64 kMaxJpegPixels = kMaxPixels * 4;
    // The most pixels decoded from one file in all (every frame of an animation together).
    static constexpr qint64 kMaxTotalPixels = qint64(1) << 28;
    // A picture declaring more pixels than this (a camera's photo) takes long enough to
    // decode that the window would stop: it is imported and drawn away from the window's thread.
    static constexpr qint64 kManyPixels = 2000000;

    enum class Status {
        Ok,
        Unreadable, // no file, not a regular file, or no picture of a known format
        TooLarge,   // its declared size is past the bounds
    };

    // path: a regular file or one of the program's resources (":/..."). totalPixels: the
    // most pixels all reads from this reader decode together.
    explicit KAVPictureReader(const QString &path, qint64 totalPixels = kMaxTotalPixels);
    ~KAVPictureReader();

    Status status() const { return m_status; }
    // The size the picture declares; invalid when unreadable.
    QSize size() const { return m_size; }
    // Whether reading it takes long: a readable picture of more than kManyPixels.
    bool readsLong() const;
    // The images the file holds (frames of an animation), 0 when not Ok.
    int imageCount() const;
    // Reads images one after the other (an animation's frames), without decoding more.
    bool canRead() const;

    // The next image, ARGB32 or as the format gives it; null at the end, on a decoding
    // error and past the reader's budget. target: the size the image is scaled to once cut
    // to crop (a crop text in the declared picture's pixels, as KAVPublicTools reads it) and
    // turned by quarterTurns; a picture that can decode at a smaller size then comes at no
    // more than that needs. Without a target it comes whole, or for a JPEG larger than
    // kMaxPixels at the largest size within it. The crop of an image smaller than size()
    // is cropFor(crop, size(), image.size()).
    QImage read(const QSize &target = QSize(), const QString &crop = QString(), int quarterTurns = 0);

    // A crop text in the pixels of a picture of the declared size, in those of the same
    // picture decoded at decoded (unchanged when the sizes agree or the text is no crop).
    static QString cropFor(const QString &crop, const QSize &declared, const QSize &decoded);

    // The operator's text for this picture refused for its size (TooLarge), in the current
    // language; name: the file's name as the operator knows it.
    QString tooLargeMessage(const QString &name) const;

private:
    std::unique_ptr<QImageReader> m_reader;
    Status m_status = Status::Unreadable;
    QSize m_size;
    bool m_jpeg = false;
    qint64 m_budget = 0;
};
