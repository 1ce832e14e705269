/*
 * Collects helpers the model shares: a settings store whose file is limited to its owner after
 * each write, conversion between text and GB2312 bytes, big-endian field packing, a picture
 * pipeline, and building and checking "rpac" frames. The picture pipeline runs in a fixed order
 * (crop, turn, mirror, scale, gamma, dither), starting from a 32-bit ARGB copy. An rpac frame is a
 * header followed by the data. The header holds a tag, a type, up to three length-prefixed names,
 * the data length, a data sum, a header sum and a flag. packRpac and packRpacIds prepend it, and
 * checkRpac and unpackRpac read it back.
 */
#include "model/KAVPublicTools.h"

#include <QFile>
#include <QPainter>
#include <QTextCodec>
#include <QTransform>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {

quint8 byteAt(const QByteArray &a, qint64 i)
{
    // Bytes past the end of a short buffer read as 0.
    return (i >= 0 && i < a.size()) ? static_cast<quint8>(a.at(static_cast<int>(i))) : 0;
}

bool appendName(QByteArray &out, const QByteArray &name)
{
    // A name is written as one length byte and then its bytes, so a name longer than kRpacMaxName
    // makes the whole header come back empty.
    if (name.size() > KAVPublicTools::kRpacMaxName)
        return false;
    out.append(static_cast<char>(name.size()));
    out.append(name);
    return true;
}

QByteArray idName(int id)
{
    // The id becomes a four-byte big-endian name; for example, 258 gives 00 00 01 02.
    QByteArray b;
    KAVPublicTools::appendBigEndian(b, id, 4);
    return b;
}

// One crop number: decimal digits only (the fields are split at "-", so no sign).
// Larger numbers saturate; they are clamped to the picture anyway.
bool cropNumber(const QString &field, qint64 *value)
{
    if (field.isEmpty())
        return false;
    qint64 v = 0;
    for (const QChar c : field) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        v = std::min<qint64>(v * 10 + (c.unicode() - '0'), qint64(1) << 40);
    }
    *value = v;
    return true;
}

} // namespace

// The part of the picture a crop text keeps. False when the text asks for no crop: not
// four fields of digits, "0-0-0-0", or a rectangle of the picture's own size. The
// rectangle is computed in 64 bits and clamped before it is built; it may be empty.
bool KAVPublicTools::cropRectangle(const QString &crop, const QSize &picture, QRect *inside)
{
    const QStringList parts = crop.split(QLatin1Char('-'));
    if (parts.size() != 4 || crop == QLatin1String("0-0-0-0"))
        return false;
    qint64 n[4];
    for (int i = 0; i < 4; ++i)
        if (!cropNumber(parts.at(i), &n[i]))
            return false;
    const qint64 left = n[0], top = n[1], width = n[2], height = n[3];
    if (width < 0 || height < 0)
        return false;
    // Only a width and height equal to the picture's own size count as no crop; the offsets are
    // not looked at for this test.
    if (width == picture.width() && height == picture.height())
        return false;
    const qint64 pw = std::max(picture.width(), 0), ph = std::max(picture.height(), 0);
    const qint64 x0 = std::min(left, pw), y0 = std::min(top, ph);
    // Worked example: "10-20-300-400" on a 200x100 picture gives x0 10, y0 20, x1 min(10+200, 200)
    // = 200 and y1 min(20+100, 100) = 100, so QRect(10, 20, 190, 80). A left edge past the width
    // gives an empty rectangle.
    const qint64 x1 = std::min(x0 + std::min(width, pw), pw);
    const qint64 y1 = std::min(y0 + std::min(height, ph), ph);
    *inside = QRect(int(x0), int(y0), int(x1 - x0), int(y1 - y0));
    return true;
}

// The separator is copied from the single text fieldSeparator builds on first use.
KAVPublicTools::KAVPublicTools(QObject *parent)
    : QObject(parent), m_separator(fieldSeparator())
{
}

const QString &KAVPublicTools::fieldSeparator()
{
    static const QString sep = QStringLiteral("-K)H(V-");
    return sep;
}

// --- settings -------------------------------------------------------------------

bool KAVPublicTools::contains(const QString &key) const
{
    // An empty key counts as absent in every getter and is ignored by every setter.
    return !key.isEmpty() && m_settings.contains(key);
}

QVariant KAVPublicTools::value(const QString &key) const
{
    if (key.isEmpty())
        return QVariant();
    return m_settings.value(key);
}

int KAVPublicTools::intValue(const QString &key) const
{
    bool ok = false;
    const int v = value(key).toInt(&ok);
    // A stored value that does not convert to an int reads as 0, the same as a missing key.
    return ok ? v : 0;
}

QString KAVPublicTools::stringValue(const QString &key) const
{
    return value(key).toString();
}

void KAVPublicTools::setStringValue(const QString &key, const QString &value)
{
    if (key.isEmpty())
        return;
    m_settings.setValue(key, value);
    restrictSettingsFile();
}

void KAVPublicTools::setIntValue(const QString &key, int value)
{
    if (key.isEmpty())
        return;
    m_settings.setValue(key, value);
    restrictSettingsFile();
}

void KAVPublicTools::removeValue(const QString &key)
{
    if (key.isEmpty())
        return;
    m_settings.remove(key);
    // Removing a key syncs the store but does not narrow the permissions again.
    m_settings.sync();
}

void KAVPublicTools::restrictSettingsFile()
{
    // The store holds controller and account passwords: only its owner may read it.
    m_settings.sync();
    // The sync above writes the file first, so a store created by this very write already exists
    // when its permissions are narrowed. A file that still does not exist is skipped.
    const QString file = m_settings.fileName();
    if (QFile::exists(file))
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// --- text -------------------------------------------------------------------------

namespace {

// The codec registered as "GB2312" is a GBK codec on common Qt builds: it also encodes
// characters the controllers' GB2312 fonts do not hold. Every two-byte code is therefore
// checked against the GB2312 table (rows 1-9 symbols, 16-87 characters).
bool isGb2312Code(quint8 lead, quint8 trail)
{
    // Both bytes must lie in A1..FE, and row and cell are then counted from 1. For example, B0 A1
    // is row 16 cell 1 and passes, while D7 FA is row 55 cell 90 and fails.
    if (lead < 0xA1 || lead > 0xFE || trail < 0xA1 || trail > 0xFE)
        return false;
    const int row = lead - 0xA0;
    const int cell = trail - 0xA0;
    auto in = [cell](int first, int last) { return cell >= first && cell <= last; };
    switch (row) {
    case 1: case 3: return true;
    case 2: return in(17, 66) || in(69, 78) || in(81, 92);
    case 4: return in(1, 83);
    case 5: return in(1, 86);
    case 6: return in(1, 24) || in(33, 56);
    case 7: return in(1, 33) || in(49, 81);
    case 8: return in(1, 26) || in(37, 73);
    case 9: return in(4, 79);
    case 55: return in(1, 89);
    default: return row >= 16 && row <= 87;
    }
}

QTextCodec *gbCodec()
{
    // The codec is looked up once, on first use, and kept for all later calls.
    static QTextCodec *const codec = QTextCodec::codecForName("GB2312");
    return codec;
}

} // namespace

QByteArray KAVPublicTools::gb2312ToUtf8(const char *data, int size)
{
    if (!data || size <= 0)
        return QByteArray();
    // Runs of ASCII and GB2312 codes go through the codec; every other byte, and a
    // well-formed pair that is no GB2312 code, reads as one U+FFFD.
    QString text;
    // runStart marks the first byte not yet handed to the codec. Valid bytes are only collected,
    // and are decoded in one call when a bad byte or the end is reached.
    int runStart = 0;
    auto flush = [&](int end) {
        if (end > runStart)
            text += gbCodec()->toUnicode(data + runStart, end - runStart);
    };
    auto isCodeByte = [](quint8 b) { return b >= 0xA1 && b <= 0xFE; };
    int i = 0;
    while (i < size) {
        const quint8 b = quint8(data[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        // A lead byte at the very end pairs with 0, which is no code, so it becomes one U+FFFD.
        const quint8 next = i + 1 < size ? quint8(data[i + 1]) : 0;
        if (isGb2312Code(b, next)) {
            i += 2;
            continue;
        }
        flush(i);
        text += QChar(0xFFFD);
        // For example, AA A1 is well formed but lies in row 10, so both bytes become one U+FFFD. A
        // lone 80, or a lead byte followed by ASCII, uses up only one byte, and the ASCII byte
        // then starts the next run.
        i += (isCodeByte(b) && isCodeByte(next)) ? 2 : 1;
        runStart = i;
    }
    flush(size);
    return text.toUtf8();
}

QByteArray KAVPublicTools::toGb2312(const QString &text)
{
    const QString s = QString::fromUtf8(text.toUtf8());
    QByteArray out;
    out.reserve(s.size() * 2);
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        // ASCII is copied byte for byte without going through the codec.
        if (c.unicode() < 0x80) {
            out.append(char(c.unicode()));
            continue;
        }
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            ++i; // nothing beyond the first plane is in GB2312: one replacement
            out.append('?');
            continue;
        }
        // Two cells have a second name the codec does not know.
        if (c.unicode() == 0x30FB) {
            out.append("\xA1\xA4");
            continue;
        }
        if (c.unicode() == 0x2015) {
            out.append("\xA1\xAA");
            continue;
        }
        const QByteArray code = gbCodec()->fromUnicode(&c, 1);
        // The codec's answer is kept only if it is a two-byte GB2312 code. A single byte above
        // ASCII, or a pair outside the table, becomes '?'.
        if (code.size() == 2 && isGb2312Code(quint8(code.at(0)), quint8(code.at(1))))
            out.append(code);
        else
            out.append('?'); // the codec's replacement
    }
    return out;
}

// --- big-endian fields ----------------------------------------------------------

void KAVPublicTools::appendBigEndian(QByteArray &out, int value, int width)
{
    if (width <= 0)
        return;
    // The value is taken as its 32-bit unsigned pattern. Widths above four get leading zero bytes,
    // and widths below four keep only the low bytes. For example, 0x1234 at width 2 gives 12 34,
    // and -1 at width 6 gives 00 00 FF FF FF FF. Shifts of 64 or more would be undefined, so those
    // bytes are written as 0.
    const quint64 v = static_cast<quint32>(value);
    for (int k = 0; k < width; ++k) {
        const int shift = 8 * (width - 1 - k);
        out.append(static_cast<char>(shift < 64 ? (v >> shift) & 0xFF : 0));
    }
}

void KAVPublicTools::writeBigEndian(QByteArray &out, int position, int value, int width)
{
    if (width <= 0 || position < 0)
        return;
    // The buffer grows when the field reaches past its end; bytes before the field keep their
    // values.
    if (out.size() < position + width)
        out.resize(position + width);
    const quint64 v = static_cast<quint32>(value);
    char *at = out.data() + position;
    for (int k = 0; k < width; ++k) {
        const int shift = 8 * (width - 1 - k);
        at[k] = static_cast<char>(shift < 64 ? (v >> shift) & 0xFF : 0);
    }
}

quint32 KAVPublicTools::readBigEndian(const char *data, int width)
{
    if (!data || width < 1)
        return 0;
    quint32 v = 0;
    // Bytes are shifted in from the right, so a field longer than four bytes keeps only its last
    // four. For example, 01 02 03 at width 3 gives 0x010203.
    for (int k = 0; k < width; ++k)
        v = (v << 8) | static_cast<quint8>(data[k]);
    return v;
}

void KAVPublicTools::parseRepeatValue(const QString &item, int &width, int &value)
{
    // For example, "(3)5" gives width 3 and value 5, "7" gives width 1 and value 7, and "(3" gives
    // 0 and 0. Text that toInt cannot read gives 0.
    if (item.startsWith(QLatin1Char('('))) {
        const int close = item.indexOf(QLatin1Char(')'));
        if (close < 0) {
            width = 0;
            value = 0;
            return;
        }
        width = item.mid(1, close - 1).toInt();
        value = item.mid(close + 1).toInt();
    } else {
        width = 1;
        value = item.toInt();
    }
}

// --- images ---------------------------------------------------------------------

bool KAVPublicTools::isAllBlack(const uchar *pixels, int byteCount)
{
    // A null or empty buffer counts as black.
    if (!pixels || byteCount < 1)
        return true;
    // Whole pixels a word at a time (bytes 0 to 2 of each, alpha left out), sixteen words
    // or-ed together before each test: a rich text's rendering is tested row by row.
    const int whole = byteCount / 4;
    int i = 0;
    for (; i + 16 <= whole; i += 16) {
        quint32 any = 0;
        // Reading little-endian puts bytes 0 to 2 into the low 24 bits whatever the host byte
        // order, so the mask tests exactly those bytes.
        for (int k = 0; k < 16; ++k)
            any |= qFromLittleEndian<quint32>(pixels + 4 * (i + k));
        if (any & 0x00ffffffu)
            return false;
    }
    for (; i < whole; ++i)
        if (qFromLittleEndian<quint32>(pixels + 4 * i) & 0x00ffffffu)
            return false;
    // A last part pixel: the colour bytes it has.
    for (int b = 4 * whole; b < byteCount && b < 4 * whole + 3; ++b)
        if (pixels[b] != 0)
            return false;
    return true;
}

void KAVPublicTools::transformImage(QImage &image, const QString &crop, bool mirror,
                                    int quarterTurns, int scaleMode, double gamma, int width,
                                    int height, int, int, int, int ditherMode, int bits) const
{
    if (image.isNull())
        return;

    // Every later step indexes four bytes per pixel, so the picture is converted first.
    if (image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);

    QRect cropRect;
    if (cropRectangle(crop, image.size(), &cropRect)) {
        // A crop that reaches outside the picture keeps only the part inside it.
        image = cropRect.isEmpty() ? QImage() : image.copy(cropRect);
    }
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        image = QImage();
        return;
    }

    // Stored rotate fields are not always 0-3: turn by the remainder, -1 being three turns.
    const int turns = ((quarterTurns % 4) + 4) % 4;
    if (turns > 0) {
        QTransform turn;
        turn.rotate(90.0 * turns, Qt::ZAxis);
        image = image.transformed(turn, Qt::FastTransformation);
    }

    // Mirroring comes after the turn, so it flips the already turned picture left to right.
    if (mirror)
        image = image.mirrored(true, false);

    if (width > 0 && height > 0) {
        const double rw = double(width) / image.width();
        const double rh = double(height) / image.height();
        if (scaleMode == 1) {
            // Mode 1 covers the target using the larger ratio and centres the overflow away. For
            // example, a 100x50 picture into 200x200 has ratios 2 and 4, is scaled to 400x200, and
            // is drawn at (-100, 0) on a transparent 200x200 canvas.
            const double f = std::max(rw, rh);
            const int sw = int(image.width() * f);
            const int sh = int(image.height() * f);
            QImage scaled = image.scaled(sw, sh, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            if (sw > width || sh > height) {
                QImage canvas(width, height, QImage::Format_ARGB32);
                canvas.fill(Qt::transparent);
                QPainter p(&canvas);
                p.drawImage((width - sw) / 2, (height - sh) / 2, scaled);
                p.end();
                image = canvas;
            } else {
                image = scaled;
            }
        } else if (scaleMode == 2) {
            // Mode 2 fits inside the target using the smaller ratio and may stay smaller than it;
            // the same picture becomes 200x100. Any other mode stretches to exactly the target
            // size.
            const double f = std::min(rw, rh);
            image = image.scaled(int(image.width() * f), int(image.height() * f),
                                 Qt::IgnoreAspectRatio, Qt::FastTransformation);
        } else {
            image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        }
        // The gamma loop below needs four bytes per pixel again after scaling.
        if (image.format() != QImage::Format_ARGB32)
            image = image.convertToFormat(QImage::Format_ARGB32);
    }

    // A gamma of 0 or below has no meaning; such a value leaves the colours alone.
    if (gamma > 0.0 && std::fabs(gamma - 1.0) >= 1e-14 && !image.isNull()) {
        quint8 table[256];
        // Each value v becomes 255·(v/255)^(1/gamma), truncated; for example, gamma 2 takes 64 to
        // 127. Only the first three bytes of each pixel go through the table, and the fourth is
        // left as it is.
        for (int v = 0; v < 256; ++v)
            table[v] = static_cast<quint8>(std::min(255.0, 255.0 * std::pow(v / 255.0, 1.0 / gamma)));
        for (int y = 0; y < image.height(); ++y) {
            uchar *row = image.scanLine(y);
            for (int x = 0; x < image.width(); ++x) {
                uchar *px = row + 4 * x;
                px[0] = table[px[0]];
                px[1] = table[px[1]];
                px[2] = table[px[2]];
            }
        }
    }

    // A negative dither mode skips dithering.
    if (ditherMode >= 0)
        ditherImage(image, ditherMode, bits);
}

void KAVPublicTools::ditherImage(QImage &image, int ditherMode, int bits)
{
    if (image.isNull())
        return;
    // Mode 0 dithers a single grey channel; other modes dither the image in its current format.
    if (ditherMode == 0 && image.format() != QImage::Format_Grayscale8)
        image = image.convertToFormat(QImage::Format_Grayscale8);

    const int k = std::clamp(bits, 1, 8);
    // Example: bits 3 give keep E0, lowBit 20 and fill 1F. Bits 8 give keep FF, lowBit 1 and fill
    // 0, which leaves every value unchanged.
    const int keep = (0xFF << (8 - k)) & 0xFF;
    const int lowBit = 1 << (8 - k);
    const int fill = 0xFF >> k;
    // At most three channels are dithered, so a fourth byte per pixel is left alone. Formats with
    // fewer than 8 bits per pixel are returned unchanged.
    const int pixelSize = image.depth() / 8;
    const int diffused = std::min(pixelSize, 3);
    if (pixelSize < 1)
        return;

    const int w = image.width();
    const int h = image.height();
    // A value whose highest dropped bit is set rounds up by filling all dropped bits; otherwise it
    // rounds down. For example, 0xB5 (181) becomes 0xBF (191) with error -10, and 0x95 (149)
    // becomes 0x80 (128) with error 21.
    auto quantise = [&](int b) { return (b & lowBit) ? ((b & keep) | fill) : (b & keep); };
    auto spread = [](uchar *p, int err, int weight) {
        // Neighbours are clamped to 0..255, so accumulated errors cannot wrap a byte.
        const int v = int(*p) + ((err * weight) >> 4);
        *p = static_cast<uchar>(std::clamp(v, 0, 255));
    };

    for (int y = 0; y < h; ++y) {
        uchar *row = image.scanLine(y);
        const bool last = (y == h - 1);
        uchar *below = last ? nullptr : image.scanLine(y + 1);
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < diffused; ++c) {
                const int off = x * pixelSize + c;
                const int b = row[off];
                const int q = quantise(b);
                row[off] = static_cast<uchar>(q);
                if (last)
                    continue; // the last row is quantised without diffusion
                // The error goes to the right (7/16), below-left (3/16), below (5/16) and
                // below-right (1/16) neighbours before they are quantised. This is why pixels are
                // visited left to right and top to bottom.
                const int err = b - q;
                if (x + 1 < w)
                    spread(row + off + pixelSize, err, 7);
                if (x > 0)
                    spread(below + off - pixelSize, err, 3);
                spread(below + off, err, 5);
                if (x + 1 < w)
                    spread(below + off + pixelSize, err, 1);
            }
        }
    }
}

// --- "rpac" frames -------------------------------------------------------------

QByteArray KAVPublicTools::rpacHeader(const QByteArray &data, const QByteArray &name1,
                                      const QByteArray &name2, quint8 type, quint8 flag,
                                      const QByteArray *name3, quint32 sum)
{
    // 0xFFFFFFFF means no sum was given, so the byte sum of data is computed. Any other value is
    // used as given, for example a sum over data sent in parts.
    if (sum == 0xFFFFFFFFu)
        sum = byteSum(data);
    return rpacHeaderFor(quint32(data.size()), sum, name1, name2, type, flag, name3);
}

quint32 KAVPublicTools::byteSum(const QByteArray &data)
{
    quint32 sum = 0;
    // The sum wraps modulo 2^32, and only its low 16 bits reach the header.
    for (char c : data)
        sum += static_cast<quint8>(c);
    return sum;
}

QByteArray KAVPublicTools::rpacHeaderFor(quint32 length, quint32 sum, const QByteArray &name1,
                                         const QByteArray &name2, quint8 type, quint8 flag,
                                         const QByteArray *name3)
{
    // Layout: "rpac" at bytes 0-3, two fixed bytes, the type at 6, then each name as a length byte
    // and its bytes (a missing third name is a single 0). After the names come the data length in
    // four bytes, the data sum in two, the header sum and the flag.
    QByteArray h("rpac", 4);
    h.append(char(0x01));
    h.append(char(0x81));
    h.append(static_cast<char>(type));
    if (!appendName(h, name1) || !appendName(h, name2))
        return QByteArray();
    if (name3) {
        if (!appendName(h, *name3))
            return QByteArray();
    } else {
        h.append(char(0));
    }
    appendBigEndian(h, static_cast<int>(length), 4);
    appendBigEndian(h, static_cast<int>(sum & 0xFFFF), 2);
    quint32 headerSum = 0;
    // The header sum covers byte 4 up to the end of the data sum and keeps its low 8 bits; the
    // flag after it is not covered.
    for (int i = 4; i < h.size(); ++i)
        headerSum += static_cast<quint8>(h.at(i));
    h.append(static_cast<char>(headerSum & 0xFF));
    h.append(static_cast<char>(flag));
    return h;
}

bool KAVPublicTools::packRpac(QByteArray &data, const QString &name1, const QString &name2,
                              quint8 type, quint8 flag, const QByteArray *name3)
{
    const QByteArray h = rpacHeader(data, name1.toUtf8(), name2.toUtf8(), type, flag, name3);
    if (h.isEmpty())
        return false;
    // On failure data is left unchanged; on success the header is put in front of it.
    data.prepend(h);
    return true;
}

bool KAVPublicTools::packRpacIds(QByteArray &data, int id1, int id2, quint8 type, quint8 flag,
                                 const QByteArray *name3)
{
    const QByteArray h = rpacHeader(data, idName(id1), idName(id2), type, flag, name3);
    if (h.isEmpty())
        return false;
    data.prepend(h);
    return true;
}

QByteArray KAVPublicTools::rpacIdsHeader(const QList<QByteArray> &parts, int id1, int id2, quint8 type,
                                         quint8 flag)
{
    qint64 length = 0;
    quint32 sum = 0;
    for (const QByteArray &part : parts) {
        // Adding the sums of the parts gives the same result as summing their concatenation, so
        // data sent in pieces needs no joined copy. A total length above 32 bits gives an empty
        // header.
        length += part.size();
        sum += byteSum(part);
    }
    if (length > qint64(0xFFFFFFFFu))
        return QByteArray();
    return rpacHeaderFor(quint32(length), sum, idName(id1), idName(id2), type, flag, nullptr);
}

bool KAVPublicTools::parseRpacHeader(const QByteArray &frame, int &len1, int &len2, int &kind,
                                     int &len3, int &dataOffset, quint32 &dataLength)
{
    if (frame.size() < 5 || !frame.startsWith("rpac") || byteAt(frame, 4) != 0x01)
        return false;
    // Worked example: two four-byte names and no third name give l1 4, l2 4 and l3 0, with the
    // length at byte 18 and the data offset at 26. Bytes past the end read as 0, so a short frame
    // still parses and the later checks decide.
    const int l1 = byteAt(frame, 7);
    const int l2 = byteAt(frame, 8 + l1);
    const int l3 = byteAt(frame, 9 + l1 + l2);
    const int lengthAt = 10 + l1 + l2 + l3;
    quint32 n = 0;
    for (int k = 0; k < 4; ++k)
        n = (n << 8) | byteAt(frame, lengthAt + k);
    len1 = l1;
    len2 = l2;
    len3 = l3;
    kind = byteAt(frame, 5);
    // The data starts eight bytes after the length field: four bytes of length, two of data sum,
    // the header sum and the flag.
    dataOffset = lengthAt + 8;
    dataLength = n;
    return true;
}

bool KAVPublicTools::checkRpac(const QByteArray &frame)
{
    int l1, l2, kind, l3, offset;
    quint32 length;
    if (!parseRpacHeader(frame, l1, l2, kind, l3, offset, length))
        return false;
    // Lengths above kRpacMaxData are refused before any summing.
    if (length > kRpacMaxData)
        return false;

    quint32 headerSum = 0;
    // The header sum is recomputed over bytes 4 to offset-3 and compared with the byte at
    // offset-2; the flag at offset-1 lies outside it.
    for (int i = 4; i <= offset - 3; ++i)
        headerSum += byteAt(frame, i);
    if ((headerSum & 0xFF) != byteAt(frame, offset - 2))
        return false;

    // Only the bytes that are present are summed: a short buffer never reads past its end.
    const qint64 end = std::min<qint64>(qint64(offset) + length, frame.size());
    quint32 dataSum = 0;
    for (qint64 i = offset; i < end; ++i)
        dataSum += static_cast<quint8>(frame.at(int(i)));
    // The stored data sum is the two bytes before the header sum, and only the low 16 bits of the
    // recomputed sum are compared.
    const quint32 stored = (quint32(byteAt(frame, offset - 4)) << 8) | byteAt(frame, offset - 3);
    return stored == (dataSum & 0xFFFF);
}

bool KAVPublicTools::unpackRpac(QByteArray &frame)
{
    if (!checkRpac(frame))
        return false;
    int l1, l2, kind, l3, offset;
    quint32 length;
    parseRpacHeader(frame, l1, l2, kind, l3, offset, length);
    // checkRpac sums only the bytes that are present, so the full data length is required here
    // before the header is removed.
    if (qint64(frame.size()) < qint64(offset) + qint64(length))
        return false;
    // After removal the frame holds the data and any bytes that followed it.
    frame.remove(0, offset);
    return true;
}
