#include "generate/BitPlanes.h"

#include <QVector>

#include <algorithm>
#include <cstring>
#include <vector>

#include "generate/UninitialisedAllocator.h"
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define BITPLANES_AVX2 1
#endif

namespace BitPlanes {

namespace {

// Transposes an 8 x 8 bit matrix held in a word, row 0 in the top byte and column 0 in the
// top bit of each byte: eight pixel bytes in, eight plane bytes (bit 7 first) out.
inline quint64 transpose8(quint64 x)
{
    quint64 t;
    t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAULL;
    x ^= t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCULL;
    x ^= t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ULL;
    x ^= t ^ (t << 28);
    return x;
}

inline void scatter(quint64 x, int greyBits, uchar *const *planes, qsizetype column)
{
    if (x == 0) {
        for (int b = 0; b < greyBits; ++b)
            planes[b][column] = 0;
        return;
    }
    x = transpose8(x);
    for (int b = 0; b < greyBits; ++b)
        planes[b][column] = static_cast<uchar>(x >> (56 - 8 * b));
}

// Channel byte positions of a 32-bit pixel value: red, green, blue.
const int kShift[3] = {16, 8, 0};

// One group of 8 pixels by the word transpose: the planes of each channel at column g.
inline void packGroup32(const quint32 *p, qsizetype g, int channels, int greyBits,
                        uchar *const *planes)
{
    quint64 x[3] = {0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        const quint64 v = p[i];
        x[0] = (x[0] << 8) | ((v >> kShift[0]) & 0xFF);
        x[1] = (x[1] << 8) | ((v >> kShift[1]) & 0xFF);
        x[2] = (x[2] << 8) | ((v >> kShift[2]) & 0xFF);
    }
    for (int c = 0; c < channels; ++c)
        scatter(x[c], greyBits, planes + c * greyBits, g);
}

#ifdef __SSE2__
// Sixteen pixels' bytes of one channel, each group of eight in reverse order (the eighth
// pixel in byte 0), so that the sign bits read by movemask come out with the group's first
// pixel in bit 7 of each mask byte. a..d hold the pixels 3..0, 7..4, 11..8, 15..12.
template <int Shift>
inline __m128i channelBytes(__m128i a, __m128i b, __m128i c, __m128i d)
{
    const __m128i low = _mm_set1_epi32(0xFF);
    const __m128i first = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(b, Shift), low),
                                          _mm_and_si128(_mm_srli_epi32(a, Shift), low));
    const __m128i second = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(d, Shift), low),
                                           _mm_and_si128(_mm_srli_epi32(c, Shift), low));
    return _mm_packus_epi16(first, second);
}

// Bits 7 downwards of the sixteen bytes into the plane bytes of columns g and g + 1.
inline void storeBits(__m128i x, int greyBits, uchar *const *planes, qsizetype g)
{
    for (int b = 0; b < greyBits; ++b) {
        const auto mask = static_cast<quint16>(_mm_movemask_epi8(x));
        std::memcpy(planes[b] + g, &mask, 2); // column g in the low byte
        x = _mm_add_epi8(x, x);
    }
}
#endif

#ifdef BITPLANES_AVX2
// Bits 7 downwards of the 32 bytes into the plane bytes of columns g to g + 3.
__attribute__((target("avx2"))) inline void storeBits4(__m256i x, int greyBits,
                                                       uchar *const *planes, qsizetype g)
{
    for (int b = 0; b < greyBits; ++b) {
        const auto mask = static_cast<quint32>(_mm256_movemask_epi8(x));
        std::memcpy(planes[b] + g, &mask, 4); // column g in the low byte
        x = _mm256_add_epi8(x, x);
    }
}

// Groups of 8 pixels four at a time: each channel's 32 bytes gathered in one register, each
// group's pixels in reverse order as storeBits4 wants them. Returns the groups done.
__attribute__((target("avx2"))) int packGroupsAvx2(const quint32 *px, int groups, int channels,
                                                   int greyBits, uchar *const *planes,
                                                   qsizetype at)
{
    // Per lane of four pixels (bytes blue, green, red, alpha): red of pixels 3..0, green,
    // blue, nothing.
    const __m256i pick = _mm256_setr_epi8(14, 10, 6, 2, 13, 9, 5, 1, 12, 8, 4, 0, -1, -1, -1, -1,
                                          14, 10, 6, 2, 13, 9, 5, 1, 12, 8, 4, 0, -1, -1, -1, -1);
    // Pixels 7..4 before 3..0 of each channel: words red, green, blue, nothing.
    const __m256i order = _mm256_setr_epi32(4, 0, 5, 1, 6, 2, 7, 3);
    int g = 0;
    for (; g + 4 <= groups; g += 4) {
        const auto *p = reinterpret_cast<const __m256i *>(px + 8 * g);
        __m256i w[4];
        for (int k = 0; k < 4; ++k)
            w[k] = _mm256_permutevar8x32_epi32(
                _mm256_shuffle_epi8(_mm256_loadu_si256(p + k), pick), order);
        const __m256i rb01 = _mm256_unpacklo_epi64(w[0], w[1]); // red 0 1 | blue 0 1
        const __m256i rb23 = _mm256_unpacklo_epi64(w[2], w[3]);
        storeBits4(_mm256_permute2x128_si256(rb01, rb23, 0x20), greyBits, planes, at + g);
        if (channels > 1) {
            const __m256i g01 = _mm256_unpackhi_epi64(w[0], w[1]); // green 0 1 | nothing
            const __m256i g23 = _mm256_unpackhi_epi64(w[2], w[3]);
            storeBits4(_mm256_permute2x128_si256(g01, g23, 0x20), greyBits, planes + greyBits,
                       at + g);
        }
        if (channels > 2)
            storeBits4(_mm256_permute2x128_si256(rb01, rb23, 0x31), greyBits,
                       planes + 2 * greyBits, at + g);
    }
    return g;
}

bool hasAvx2()
{
    static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    return has;
}
#endif

// One row of 32-bit pixels, filled to a multiple of 8, into the plane rows of each channel
// (planes[c * greyBits + b], from byte at on). Each pixel is read once for all its channels.
void packRow32(const quint32 *px, int groups, int channels, int greyBits, uchar *const *planes,
               qsizetype at = 0)
{
    int g = 0;
#ifdef BITPLANES_AVX2
    if (hasAvx2())
        g = packGroupsAvx2(px, groups, channels, greyBits, planes, at);
#endif
#ifdef __SSE2__
    for (; g + 2 <= groups; g += 2) {
        const auto *p = reinterpret_cast<const __m128i *>(px + 8 * g);
        const __m128i a = _mm_shuffle_epi32(_mm_loadu_si128(p), _MM_SHUFFLE(0, 1, 2, 3));
        const __m128i b = _mm_shuffle_epi32(_mm_loadu_si128(p + 1), _MM_SHUFFLE(0, 1, 2, 3));
        const __m128i c = _mm_shuffle_epi32(_mm_loadu_si128(p + 2), _MM_SHUFFLE(0, 1, 2, 3));
        const __m128i d = _mm_shuffle_epi32(_mm_loadu_si128(p + 3), _MM_SHUFFLE(0, 1, 2, 3));
        storeBits(channelBytes<16>(a, b, c, d), greyBits, planes, at + g);
        if (channels > 1)
            storeBits(channelBytes<8>(a, b, c, d), greyBits, planes + greyBits, at + g);
        if (channels > 2)
            storeBits(channelBytes<0>(a, b, c, d), greyBits, planes + 2 * greyBits, at + g);
    }
#endif
    for (; g < groups; ++g)
        packGroup32(px + 8 * g, at + g, channels, greyBits, planes);
}

void packRow8(const uchar *px, int groups, int greyBits, uchar *const *planes)
{
    for (int g = 0; g < groups; ++g) {
        quint64 x = 0;
        for (int i = 0; i < 8; ++i)
            x = (x << 8) | px[8 * g + i];
        scatter(x, greyBits, planes, g);
    }
}

// Bands up to this size are packed in a cache-sized staging block.
constexpr qsizetype kStagedBand = qsizetype(512) << 10;

// Plane rows are mostly a few words long (8 bytes for a 64-pixel area), and millions of
// them are copied: short ones word by word in line, long ones by the library.
inline void copyRow(uchar *dest, const uchar *source, int n)
{
    if (n >= 128) {
        std::memcpy(dest, source, size_t(n));
        return;
    }
    int i = 0;
    for (; i + 8 <= n; i += 8)
        std::memcpy(dest + i, source + i, 8);
    for (; i < n; ++i)
        dest[i] = source[i];
}

// For a picture row equal to the one above it: each plane's previous row copied to this
// row, the common lengths as words of known size.
template <int N>
inline void repeatRowOf(uchar *const *planes, int count, qsizetype to, qsizetype from)
{
    for (int k = 0; k < count; ++k)
        std::memcpy(planes[k] + to, planes[k] + from, N);
}

inline void repeatRow(uchar *const *planes, int count, int rowBytes, int row)
{
    const qsizetype to = qsizetype(row) * rowBytes;
    const qsizetype from = to - rowBytes;
    switch (rowBytes) {
    case 8:
        repeatRowOf<8>(planes, count, to, from);
        break;
    case 16:
        repeatRowOf<16>(planes, count, to, from);
        break;
    case 32:
        repeatRowOf<32>(planes, count, to, from);
        break;
    default:
        for (int k = 0; k < count; ++k)
            copyRow(planes[k] + to, planes[k] + from, rowBytes);
    }
}

// Plane rows of one picture row lie a whole plane apart in the output, so writing them byte
// by byte would keep evicting each other from the cache; they are packed into one small
// staging block first and copied out whole.
class RowStage
{
public:
    explicit RowStage(int rowBytes) : m_rowBytes(rowBytes), m_bytes(size_t(24) * rowBytes) {}
    uchar *const *rows(int count)
    {
        for (int k = 0; k < count; ++k)
            m_rows[k] = m_bytes.data() + size_t(k) * m_rowBytes;
        return m_rows;
    }
    void copyOut(uchar *const *dest, int count) const
    {
        for (int k = 0; k < count; ++k)
            copyRow(dest[k], m_rows[k], m_rowBytes);
    }

private:
    int m_rowBytes;
    std::vector<uchar> m_bytes;
    uchar *m_rows[24] = {};
};

bool is32Bit(QImage::Format f)
{
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32
           || f == QImage::Format_ARGB32_Premultiplied;
}

QImage as32Bit(const QImage &image)
{
    return is32Bit(image.format()) ? image : image.convertToFormat(QImage::Format_ARGB32);
}

// Whether two rows of 32-bit pixels (at least one pixel) hold the same bytes.
inline bool samePixels(const uchar *a, const uchar *b, size_t n)
{
    quint32 x, y;
    std::memcpy(&x, a, 4);
    std::memcpy(&y, b, 4);
    return x == y && std::memcmp(a + 4, b + 4, n - 4) == 0;
}

// A row of width 32-bit pixels filled to a multiple of 8; rows that need no fill are read
// in place, the others go through the one scratch row.
inline const quint32 *paddedRow(const uchar *line, int width, QVector<quint32> &scratch,
                                int offset)
{
    if (scratch.isEmpty())
        return reinterpret_cast<const quint32 *>(line);
    std::memcpy(scratch.data() + offset, line, size_t(width) * 4);
    return scratch.constData();
}

} // namespace

bool isSingleBand(int effect)
{
    return (effect >= 17 && effect <= 20) || effect >= 25;
}

bool encodeImage(const QImage &image, QByteArray &out, int bandHeight, int effect, int channels,
                 int greyBits)
{
    out.resize(0); // a reserved room stays
    return appendImage(image, out, bandHeight, effect, channels, greyBits);
}

bool appendImage(const QImage &image, QByteArray &out, int bandHeight, int effect, int channels,
                 int greyBits)
{
    const qsizetype at = out.size();
    channels = std::clamp(channels, 1, 3);
    greyBits = std::clamp(greyBits, 1, 8);
    if (image.isNull() || bandHeight < 1)
        return true;
    const int w = image.width();
    const int h = image.height();
    const int rb = rowBytes(w);
    const int groups = rb;
    uchar *planes[3 * 8] = {};

    if (channels == 1 && image.format() == QImage::Format_Grayscale8) {
        RowStage stage(rb);
        out.resize(at + qsizetype(greyBits) * h * rb);
        uchar *base = reinterpret_cast<uchar *>(out.data()) + at;
        QVector<uchar> scratch(w % 8 ? rb * 8 : 0, 0);
        for (int y = 0; y < h; ++y) {
            const uchar *line = image.constScanLine(y);
            if (!scratch.isEmpty()) {
                std::memcpy(scratch.data(), line, size_t(w));
                line = scratch.constData();
            }
            for (int b = 0; b < greyBits; ++b)
                planes[b] = base + (qsizetype(b) * h + y) * rb;
            packRow8(line, groups, greyBits, stage.rows(greyBits));
            stage.copyOut(planes, greyBits);
        }
        return true;
    }

    const QImage src = as32Bit(image);
    const bool single = isSingleBand(effect);
    const int bh = single ? h : bandHeight;
    const int bands = single ? 1 : h / bandHeight;
    const qsizetype bandBytes = qsizetype(channels) * greyBits * bh * rb;
    out.resize(at + bands * bandBytes);
    uchar *base = reinterpret_cast<uchar *>(out.data()) + at;
    QVector<quint32> scratch(w % 8 ? rb * 8 : 0, 0);
    // A band that fits the cache is packed there whole and leaves in one sequential copy:
    // written straight out, its planes would be as many scattered streams of misses.
    // (each band is packed whole before it is copied out)
    static thread_local std::vector<uchar, UninitialisedAllocator<uchar>> staged;
    const int count = channels * greyBits;
    const qsizetype planeBytes = qsizetype(bh) * rb;
    // Planes a multiple of 4 KiB apart would share cache sets: each is staged a line
    // further on.
    const qsizetype stride = planeBytes + (planeBytes % 4096 < 64 * count ? 64 : 0);
    if (stride * count <= kStagedBand) {
        if (staged.size() < size_t(stride * count))
            staged.resize(size_t(stride * count));
        for (int k = 0; k < count; ++k)
            planes[k] = staged.data() + k * stride;
        const size_t lineBytes = size_t(w) * 4;
        const uchar *bits = src.constBits();
        const qsizetype stepBytes = src.bytesPerLine();
        for (int band = 0; band < bands; ++band) {
            for (int r = 0; r < bh; ++r) {
                const int y = band * bh + r;
                const uchar *line = bits + y * stepBytes;
                // A row of the same pixels as the one above it (backgrounds, the space
                // between lines of text) takes that row's plane rows. Rows of a picture
                // mostly differ in their first pixels, which are looked at before the call.
                if (r > 0 && samePixels(line, line - stepBytes, lineBytes)) {
                    repeatRow(planes, count, rb, r);
                    continue;
                }
                packRow32(paddedRow(line, w, scratch, 0), groups, channels, greyBits, planes,
                          qsizetype(r) * rb);
            }
            uchar *to = base + band * bandBytes;
            if (stride == planeBytes) {
                std::memcpy(to, staged.data(), size_t(bandBytes));
            } else {
                for (int k = 0; k < count; ++k)
                    std::memcpy(to + k * planeBytes, planes[k], size_t(planeBytes));
            }
        }
        return true;
    }
    RowStage stage(rb);
    for (int band = 0; band < bands; ++band) {
        uchar *bandBase = base + band * bandBytes;
        for (int r = 0; r < bh; ++r) {
            for (int c = 0; c < channels; ++c) {
                for (int b = 0; b < greyBits; ++b)
                    planes[c * greyBits + b] =
                        bandBase + ((qsizetype(c) * greyBits + b) * bh + r) * rb;
            }
            packRow32(paddedRow(src.constScanLine(band * bh + r), w, scratch, 0), groups, channels,
                      greyBits, stage.rows(channels * greyBits));
            stage.copyOut(planes, channels * greyBits);
        }
    }
    return true;
}

bool imageToPlanes(const QImage &image, QByteArray &red, QByteArray &green, QByteArray &blue,
                   bool leftFill, int greyBits)
{
    greyBits = std::clamp(greyBits, 1, 8);
    if (image.isNull())
        return true;
    const QImage src = as32Bit(image);
    const int w = src.width();
    const int h = src.height();
    const int rb = rowBytes(w);
    const qsizetype planeBytes = qsizetype(greyBits) * h * rb;
    QByteArray *arrays[3] = {&red, &green, &blue};
    uchar *bases[3];
    for (int c = 0; c < 3; ++c) {
        const qsizetype at = arrays[c]->size();
        arrays[c]->resize(at + planeBytes);
        bases[c] = reinterpret_cast<uchar *>(arrays[c]->data()) + at;
    }
    QVector<quint32> scratch(w % 8 ? rb * 8 : 0, 0);
    const int offset = leftFill ? rb * 8 - w : 0;
    uchar *planes[3 * 8];
    RowStage stage(rb);
    for (int y = 0; y < h; ++y) {
        for (int c = 0; c < 3; ++c) {
            for (int b = 0; b < greyBits; ++b)
                planes[c * greyBits + b] = bases[c] + (qsizetype(b) * h + y) * rb;
        }
        packRow32(paddedRow(src.constScanLine(y), w, scratch, offset), rb, 3, greyBits,
                  stage.rows(3 * greyBits));
        stage.copyOut(planes, 3 * greyBits);
    }
    return true;
}

} // namespace BitPlanes
