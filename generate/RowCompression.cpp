#include "generate/RowCompression.h"

#include <algorithm>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace RowCompression {

namespace {
// How far past the next coded row a pass sizes the array it writes to.
constexpr qsizetype kCodedStep = qsizetype(64) << 10;

// The byte sum, in line in the row pass where rows are a few words long.
inline quint32 sumBytes(const uchar *bytes, qsizetype n)
{
    quint64 sum = 0;
    qsizetype i = 0;
#ifdef __SSE2__
    // Sixteen, then eight bytes at a time, summed by the processor's byte-difference add.
    const __m128i zero = _mm_setzero_si128();
    __m128i acc = zero;
    for (; i + 16 <= n; i += 16)
        acc = _mm_add_epi64(acc, _mm_sad_epu8(
                                     _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i)), zero));
    for (; i + 8 <= n; i += 8)
        acc = _mm_add_epi64(acc, _mm_sad_epu8(
                                     _mm_loadl_epi64(reinterpret_cast<const __m128i *>(bytes + i)), zero));
    sum = quint64(_mm_cvtsi128_si64(acc)) + quint64(_mm_cvtsi128_si64(_mm_unpackhi_epi64(acc, acc)));
#endif
    for (; i < n; ++i)
        sum += bytes[i];
    return quint32(sum);
}

// n copies of a link: the runs of equal rows of a background are whole planes long.
inline void fillLinks(quint32 *to, qsizetype n, quint32 link)
{
#ifdef __SSE2__
    const __m128i four = _mm_set1_epi32(int(link));
    for (; n >= 4; n -= 4, to += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to), four);
#endif
    for (; n > 0; --n)
        *to++ = link;
}

inline quint64 mixWord(quint64 h, const uchar *at)
{
    quint64 w;
    std::memcpy(&w, at, 8);
    h = (h ^ w) * 0xFF51AFD7ED558CCDULL;
    return h ^ (h >> 29);
}

inline quint64 rowHash(const uchar *row, int length, quint32 key)
{
    quint64 h = 0x9E3779B97F4A7C15ULL ^ (quint64(key) << 32) ^ quint64(length);
    int i = 0;
    if (length >= 32) {
        // four words at a time in four independent chains
        quint64 h1 = 0xC2B2AE3D27D4EB4FULL, h2 = 0x165667B19E3779F9ULL, h3 = 0x27D4EB2F165667C5ULL;
        for (; i + 32 <= length; i += 32) {
            h = mixWord(h, row + i);
            h1 = mixWord(h1, row + i + 8);
            h2 = mixWord(h2, row + i + 16);
            h3 = mixWord(h3, row + i + 24);
        }
        h ^= (h1 << 16 | h1 >> 48) ^ (h2 << 32 | h2 >> 32) ^ (h3 << 48 | h3 >> 16);
    }
    for (; i + 8 <= length; i += 8)
        h = mixWord(h, row + i);
    quint64 w = 0;
    for (; i < length; ++i)
        w = (w << 8) | row[i];
    h = (h ^ w) * 0xC4CEB9FE1A85EC53ULL;
    return h ^ (h >> 32);
}

inline bool sameBytes(const uchar *a, const uchar *b, int n)
{
    if (n > 64)
        return std::memcmp(a, b, size_t(n)) == 0;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y)
            return false;
    }
    for (; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}
// Where a and b first differ in their n bytes, or n: sixty-four bytes a step over long
// equal stretches (the rows of a background repeat for a whole plane).
inline qsizetype firstDifference(const uchar *a, const uchar *b, qsizetype n)
{
    qsizetype i = 0;
#ifdef __SSE2__
    for (; i + 64 <= n; i += 64) {
        const auto *x = reinterpret_cast<const __m128i *>(a + i);
        const auto *y = reinterpret_cast<const __m128i *>(b + i);
        const __m128i e0 = _mm_cmpeq_epi8(_mm_loadu_si128(x), _mm_loadu_si128(y));
        const __m128i e1 = _mm_cmpeq_epi8(_mm_loadu_si128(x + 1), _mm_loadu_si128(y + 1));
        const __m128i e2 = _mm_cmpeq_epi8(_mm_loadu_si128(x + 2), _mm_loadu_si128(y + 2));
        const __m128i e3 = _mm_cmpeq_epi8(_mm_loadu_si128(x + 3), _mm_loadu_si128(y + 3));
        if (_mm_movemask_epi8(_mm_and_si128(_mm_and_si128(e0, e1), _mm_and_si128(e2, e3)))
            != 0xFFFF)
            break;
    }
    for (; i + 16 <= n; i += 16) {
        const int same = _mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(a + i)),
                           _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + i))));
        if (same != 0xFFFF)
            return i + __builtin_ctz(unsigned(~same));
    }
#endif
    for (; i < n; ++i)
        if (a[i] != b[i])
            return i;
    return n;
}
// A row of at most eight bytes as one word, its first byte lowest.
inline quint64 rowWord(const uchar *row, int n)
{
    quint64 w = 0;
    if (n == 8) {
        std::memcpy(&w, row, 8);
        return w;
    }
    for (int k = 0; k < n; ++k)
        w |= quint64(row[k]) << (8 * k);
    return w;
}
// 0x80 in each byte of v that is zero, nothing elsewhere.
inline quint64 zeroBytes(quint64 v)
{
    const quint64 low = 0x7F7F7F7F7F7F7F7FULL;
    return ~(((v & low) + low) | v | low);
}
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
// Flags for the places of an eight-byte row (read as a word) where coding starts: a byte
// equal to the next one or the escape. Only the first five places count (runs are looked
// for while more than three bytes are left), so with no flag the row is coded as it is.
inline quint64 codingStarts(quint64 w)
{
    return (zeroBytes(w ^ (w >> 8)) | zeroBytes(w ^ 0xA5A5A5A5A5A5A5A5ULL)) & 0x8080808080ULL;
}
#endif
} // namespace

quint32 byteSum(const uchar *bytes, qsizetype n) { return sumBytes(bytes, n); }

int compressRleTo(const uchar *s, int n, uchar *dst)
{
    uchar *o = dst;
    int i = 0;
    // Runs are looked for only while more than three bytes are left; the rest, and a run
    // that reaches the end of the row, are copied as they are.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    if (n >= 8 && n < 19) {
        // Rows too short for the sixteen-byte test below (8 bytes for a 64-pixel area) test
        // their first five places in one word: no byte equal to the next and no escape there
        // makes them plain, and an 8-byte row is then copied whole.
        quint64 w;
        std::memcpy(&w, s, 8);
        const quint64 flags = codingStarts(w);
        if (flags == 0 && n == 8) {
            std::memcpy(dst, s, 8);
            return 8;
        }
        i = flags ? int(__builtin_ctzll(flags) / 8) : 5;
        std::memcpy(o, s, size_t(i));
        o += i;
    }
#endif
    while (i < n - 3) {
#ifdef __SSE2__
        // Sixteen bytes at a time while no byte equals the next one or the escape: busy rows
        // (pictures) are mostly such stretches. The copy may write past the stretch; those
        // bytes are written again below, and the room holds 2 x n bytes.
        if (i + 19 <= n) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i + 1));
            const int flags = _mm_movemask_epi8(_mm_or_si128(
                _mm_cmpeq_epi8(a, b), _mm_cmpeq_epi8(a, _mm_set1_epi8(char(kEscape)))));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(o), a);
            const int plain = flags ? __builtin_ctz(unsigned(flags)) : 16;
            o += plain;
            i += plain;
            if (plain == 16)
                continue;
        }
#endif
        const uchar c = s[i];
        if (c != kEscape && s[i + 1] != c) { // a run of one: the common case of busy rows
            *o++ = c;
            ++i;
            continue;
        }
        if (c == kEscape) {
            *o++ = kEscape;
            *o++ = 0;
            ++i;
            continue;
        }
        int j = i + 1;
        while (j < n && s[j] == c && j - i != 255)
            ++j;
        if (j == n)
            break;
        const int m = j - i;
        if (m >= 4) {
            *o++ = c;
            *o++ = kEscape;
            *o++ = static_cast<uchar>(m - 1);
        } else {
            for (int k = 0; k < m; ++k)
                *o++ = c;
        }
        i = j;
    }
    if (i < n) {
        std::memcpy(o, s + i, size_t(n - i));
        o += n - i;
    }
    return int(o - dst);
}

void compressRle(const uchar *source, int length, QByteArray &out)
{
    out.clear();
    if (length < 1)
        return;
    out.resize(2 * length);
    out.resize(compressRleTo(source, length, reinterpret_cast<uchar *>(out.data())));
}

// --- reuse map ------------------------------------------------------------------

quint64 ReuseMap::hashRow(const uchar *row, int length, quint32 key)
{
    return rowHash(row, length, key);
}

void ReuseMap::clear()
{
    m_entries.clear();
    m_used = 0;
    if (!m_heads.empty())
        std::fill_n(m_heads.begin(), size_t(m_mask) + 1, -1);
    m_wordCount = 0;
}

void ReuseMap::reserve(int rows, int length)
{
    rows = std::max(rows, 0);
    const int buckets = std::max(rows, size());
    if (length > 0 && length <= 8) {
        if (m_words.size() < size_t(bucketCount(buckets)))
            m_words.resize(size_t(bucketCount(buckets)));
    } else {
        m_entries.reserve(size_t(rows));
        const size_t bytes = size_t(rows) * size_t(std::max(length, 0));
        if (m_bytes.size() < bytes)
            m_bytes.resize(bytes);
    }
    if (m_heads.empty() || quint64(bucketCount(buckets) - 1) != m_mask)
        rehash(buckets);
    m_wordRoom = int(std::min<quint64>(m_words.size(), m_mask + 1));
}

void ReuseMap::growWords()
{
    rehash(2 * int(m_mask + 1));
    if (m_words.size() < size_t(m_mask) + 1)
        m_words.resize(size_t(m_mask) + 1);
    m_wordRoom = int(m_mask + 1);
}

int ReuseMap::bucketCount(int rows)
{
    int count = 16;
    while (count < rows)
        count *= 2;
    return count;
}

void ReuseMap::rehash(int buckets)
{
    const int count = bucketCount(buckets);
    if (m_heads.size() < size_t(count))
        m_heads.resize(size_t(count));
    m_mask = quint64(count - 1);
    m_shift = 64 - __builtin_ctzll(quint64(count));
    std::fill_n(m_heads.begin(), size_t(count), -1);
    for (int e = 0; e < int(m_entries.size()); ++e) {
        const size_t b = bucket(m_entries[size_t(e)].hash);
        m_entries[size_t(e)].next = m_heads[b];
        m_heads[b] = e;
    }
    m_wordRoom = int(std::min<quint64>(m_words.size(), m_mask + 1));
    for (int e = 0; e < m_wordCount; ++e) {
        const size_t b = wordBucket(m_words[size_t(e)].word);
        m_words[size_t(e)].next = m_heads[b];
        m_heads[b] = e;
    }
}

bool ReuseMap::find(const uchar *row, int length, quint32 key, quint32 *link) const
{
    return find(row, length, key, hashRow(row, length, key), link);
}

bool ReuseMap::find(const uchar *row, int length, quint32 key, quint64 h, quint32 *link) const
{
    if (m_entries.empty() || m_heads.empty())
        return false;
    // Chains hold the newest entry first; the earliest stored equal row wins.
    const Entry *found = nullptr;
    for (int e = m_heads[bucket(h)]; e >= 0;
         e = m_entries[size_t(e)].next) {
        const Entry &en = m_entries[size_t(e)];
        if (en.hash == h && en.key == key && en.length == length
            && std::memcmp(m_bytes.data() + en.offset, row, size_t(length)) == 0)
            found = &en;
    }
    if (found && link)
        *link = found->link;
    return found != nullptr;
}

bool ReuseMap::findOrAdd(const uchar *row, int length, quint32 key, quint64 h, quint32 newLink,
                         quint32 *link)
{
    if (!m_entries.empty()) {
        for (int e = m_heads[bucket(h)]; e >= 0;
             e = m_entries[size_t(e)].next) {
            const Entry &en = m_entries[size_t(e)];
            if (en.hash == h && en.key == key && en.length == length
                && sameBytes(m_bytes.data() + en.offset, row, length)) {
                *link = en.link;
                return true;
            }
        }
    }
    insert(row, length, key, h, newLink);
    return false;
}

void ReuseMap::insert(const uchar *row, int length, quint32 key, quint32 link)
{
    insert(row, length, key, hashRow(row, length, key), link);
}

void ReuseMap::insert(const uchar *row, int length, quint32 key, quint64 hash, quint32 link)
{
    if (m_heads.empty() || m_entries.size() + 1 > size_t(m_mask) + 1)
        rehash(2 * int(m_mask + 1));
    if (m_used + size_t(length) > m_bytes.size())
        m_bytes.resize(std::max(2 * m_bytes.size(), m_used + size_t(length)));
    Entry en;
    en.hash = hash;
    en.offset = qint64(m_used);
    en.length = length;
    en.key = key;
    en.link = link;
    const size_t b = bucket(hash);
    en.next = m_heads[b];
    m_heads[b] = int(m_entries.size());
    m_entries.push_back(en);
    std::memcpy(m_bytes.data() + m_used, row, size_t(length));
    m_used += size_t(length);
}

// --- row pass -------------------------------------------------------------------

RowPass::RowPass(int channels, int greyBits, int blockHeight, int blockWidth, qint64 units,
                 quint32 zeroRowLink, quint32 endLink, ReuseMap &map, QByteArray &coded)
    : m_rowBytes(blockWidth > 0 ? (blockWidth + 7) / 8 : 0),
      m_window(std::max<qint64>(1, qint64(6) * channels * greyBits * blockHeight)),
      m_untilClear(m_window),
      m_zeroRowLink(zeroRowLink), m_endLink(endLink), m_start(coded.size()), m_at(coded.size()),
      m_map(map), m_coded(coded)
{
    m_map.clear();
    if (m_rowBytes > 0)
        m_map.reserve(int(std::min(std::max<qint64>(units, 0), m_window)), m_rowBytes);
}

inline uchar *RowPass::codedRoom()
{
    if (Q_UNLIKELY(m_coded.size() < m_at + 2 * m_rowBytes)) {
        // Room the array has is used (a step at a time, so a large reserved room is
        // touched only where rows are written) before it grows to twice its size.
        const qsizetype need = m_at + 2 * m_rowBytes;
        const qsizetype room = m_coded.capacity();
        m_coded.resize(need <= room ? std::min<qsizetype>(room, need + kCodedStep)
                                    : std::max<qsizetype>(need, 2 * m_coded.size()));
    }
    return reinterpret_cast<uchar *>(m_coded.data()) + m_at;
}

inline qsizetype RowPass::takeRun(const uchar *data, qsizetype i, qsizetype units,
                                  quint32 *links, bool lastReused)
{
    const int rb = m_rowBytes;
    const qsizetype end = std::min(units, i + m_untilClear);
    // Runs in pictures are short: a few rows are compared one by one before the rest of the
    // run is measured 64 bytes a step.
    qsizetype j = i + 1;
    while (j < end && j < i + 4 && sameBytes(data + j * rb, data + (j - 1) * rb, rb))
        ++j;
    if (j == i + 4 && j < end)
        j += firstDifference(data + j * rb, data + (j - 1) * rb, (end - j) * rb) / rb;
    fillLinks(links + i, j - i, links[i - 1]);
    m_reused += lastReused ? int(j - i) : 0;
    m_untilClear -= j - i;
    return j - 1;
}

void RowPass::feed(const uchar *data, qsizetype bytes, quint32 *links)
{
    feed(data, bytes, links, nullptr, nullptr);
}

void RowPass::feed(const uchar *data, qsizetype bytes, quint32 *links, const uchar *before,
                   const quint32 *beforeLinks)
{
    const int rb = m_rowBytes;
    if (rb < 1)
        return;
    const qsizetype units = bytes / rb;
    if (!beforeLinks)
        before = nullptr;
    if (rb <= 8) {
        feedWords(data, units, links, before, beforeLinks);
        return;
    }
    // A row equal to the one before it in the same window (flat pictures, the rows of a
    // background) takes its link without a look in the map.
    bool sameWindow = false;
    bool lastReused = false;
    for (qsizetype i = 0; i < units; ++i) {
        if (m_untilClear == 0) {
            m_map.clear();
            m_untilClear = m_window;
            sameWindow = false;
        }
        const uchar *row = data + i * rb;
        if (sameWindow && sameBytes(row, row - rb, rb)) {
            i = takeRun(data, i, units, links, lastReused);
            continue;
        }
        if (before && m_window - m_untilClear >= units
            && sameBytes(row, before + i * rb, rb)) {
            // Everything fed in a window is in the map, so that row's link is the one the
            // map would give.
            links[i] = beforeLinks[i];
            lastReused = links[i] != m_zeroRowLink;
            m_reused += lastReused ? 1 : 0;
            --m_untilClear;
            sameWindow = true;
            continue;
        }
        --m_untilClear;
        sameWindow = true;
        const quint32 key = sumBytes(row, rb);
        if (key == 0) {
            links[i] = m_zeroRowLink;
            lastReused = false;
            continue;
        }
        lastReused = true; // a copy of this row is stored from here on
        const quint32 link = m_endLink + quint32(m_at - m_start);
        if (m_map.findOrAdd(row, rb, key, rowHash(row, rb, key), link, &links[i])) {
            ++m_reused;
            continue;
        }
        m_at += compressRleTo(row, rb, codedRoom());
        links[i] = link;
    }
}

// The same steps as feed(), the row's word standing for its bytes, its sum and its hash.
void RowPass::feedWords(const uchar *data, qsizetype units, quint32 *links, const uchar *before,
                        const quint32 *beforeLinks)
{
    const int rb = m_rowBytes;
    bool sameWindow = false;
    bool lastReused = false;
    quint64 last = 0;
    for (qsizetype i = 0; i < units; ++i) {
        if (m_untilClear == 0) {
            m_map.clear();
            m_untilClear = m_window;
            sameWindow = false;
        }
        const uchar *row = data + i * rb;
        const quint64 word = rowWord(row, rb);
        if (sameWindow && word == last) {
            i = takeRun(data, i, units, links, lastReused);
            continue;
        }
        last = word;
        if (before && m_window - m_untilClear >= units && word == rowWord(before + i * rb, rb)) {
            links[i] = beforeLinks[i];
            lastReused = links[i] != m_zeroRowLink;
            m_reused += lastReused ? 1 : 0;
            --m_untilClear;
            sameWindow = true;
            continue;
        }
        --m_untilClear;
        sameWindow = true;
        if (word == 0) {
            links[i] = m_zeroRowLink;
            lastReused = false;
            continue;
        }
        lastReused = true;
        const quint32 link = m_endLink + quint32(m_at - m_start);
        if (m_map.findOrAddWord(word, link, &links[i])) {
            ++m_reused;
            continue;
        }
        uchar *to = codedRoom();
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        if (rb == 8 && codingStarts(word) == 0) {
            std::memcpy(to, &word, 8);
            m_at += 8;
        } else
#endif
        {
            m_at += compressRleTo(row, rb, to);
        }
        links[i] = link;
    }
}

void RowPass::finish() { m_coded.resize(m_at); }

BlockRows rowPass(const QByteArray &data, int channels, int greyBits, int blockHeight,
                  int blockWidth, quint32 zeroRowLink, quint32 endLink, ReuseMap &map)
{
    BlockRows result;
    const int rb = blockWidth > 0 ? (blockWidth + 7) / 8 : 0;
    if (rb < 1)
        return result;
    RowPass pass(channels, greyBits, blockHeight, blockWidth, data.size() / rb, zeroRowLink,
                 endLink, map, result.compressed);
    result.links.resize(int(data.size() / rb));
    pass.feed(reinterpret_cast<const uchar *>(data.constData()), data.size(), result.links.data());
    pass.finish();
    result.reused = pass.reused();
    return result;
}

} // namespace RowCompression
