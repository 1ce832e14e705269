#pragma once

#include <QByteArray>
#include <QVector>

#include <vector>

#include "generate/UninitialisedAllocator.h"

// Plane rows of image blocks are stored once: an all-zero row points at the shared zero
// row, a row equal to one stored earlier in the same six-frame window points at that copy,
// and every other row is stored run-length coded (A5 00: one A5; A5 k: k more copies of
// the byte before).
namespace RowCompression {

constexpr uchar kEscape = 0xA5;

// The sum of the bytes as unsigned values, modulo 2^32 (the image's checksums use it too).
quint32 byteSum(const uchar *bytes, qsizetype n);
// Row key: the sum of the row's bytes as unsigned values.
inline quint32 rowKey(const uchar *row, int length) { return byteSum(row, length); }

// Clears out and writes the coded form of the row.
void compressRle(const uchar *source, int length, QByteArray &out);
// Writes the coded form to dst (room for 2 x length bytes); returns its length.
int compressRleTo(const uchar *source, int length, uchar *dst);

// Rows stored in the current window, found by key and bytes. Rows of one key are kept in
// the order they were stored; a second hash of the bytes keeps many rows of equal sums from
// being compared with each other.
class ReuseMap
{
public:
    void clear();
    int size() const { return int(m_entries.size()) + m_wordCount; }
    // The link of the first stored row of that key with the same bytes.
    bool find(const uchar *row, int length, quint32 key, quint32 *link) const;
    void insert(const uchar *row, int length, quint32 key, quint32 link);
    // The same with the row's hash given, for a row that is looked for and then stored.
    static quint64 hashRow(const uchar *row, int length, quint32 key);
    bool find(const uchar *row, int length, quint32 key, quint64 hash, quint32 *link) const;
    void insert(const uchar *row, int length, quint32 key, quint64 hash, quint32 link);
    // Room for that many rows of that length without allocating again.
    void reserve(int rows, int length);
    // For a map that holds each row once, as a pass stores them: the link of the row if it
    // is stored; otherwise stores it with newLink and returns false.
    bool findOrAdd(const uchar *row, int length, quint32 key, quint64 hash, quint32 newLink,
                   quint32 *link);
    // The same for rows of at most eight bytes, kept apart and found by the row itself as one
    // word (the pass never stores a row of zeros, so no word is 0).
    inline bool findOrAddWord(quint64 word, quint32 newLink, quint32 *link);

private:
    struct Entry
    {
        quint64 hash;
        qint64 offset; // into m_bytes
        int length;
        quint32 key;
        quint32 link;
        int next; // next entry of the same bucket, -1 at the end
    };
    // Buckets for that many rows: a power of two, at least 16.
    static int bucketCount(int rows);
    void rehash(int buckets);
    size_t bucket(quint64 hash) const { return size_t(hash & m_mask); }

    std::vector<Entry> m_entries;
    // Chains of the buckets in use (the first m_mask + 1; a map sized for a large block keeps
    // its array when a small one follows, and empties only the part it uses).
    std::vector<int> m_heads;
    quint64 m_mask = 0;
    // the rows, the first m_used bytes of it (the rest is never read)
    std::vector<uchar, UninitialisedAllocator<uchar>> m_bytes;
    size_t m_used = 0;

    // The short rows, chained from the same buckets (a pass stores rows of one length).
    struct WordEntry
    {
        quint64 word;
        quint32 link;
        int next;
    };
    // The top bits of the word's product with the golden ratio: every byte counts.
    size_t wordBucket(quint64 word) const
    {
        return size_t((word * 0x9E3779B97F4A7C15ULL) >> m_shift);
    }
    void growWords();
    // the first m_wordCount in use (the rest is never read)
    std::vector<WordEntry, UninitialisedAllocator<WordEntry>> m_words;
    int m_wordCount = 0;
    int m_wordRoom = 0; // entries before the map grows: m_words' size, at most a bucket each
    int m_shift = 60; // 64 - log2 of the buckets in use
};

bool ReuseMap::findOrAddWord(quint64 word, quint32 newLink, quint32 *link)
{
    if (Q_UNLIKELY(m_wordCount >= m_wordRoom))
        growWords();
    int &head = m_heads[wordBucket(word)];
    for (int e = head; e >= 0; e = m_words[size_t(e)].next)
        if (m_words[size_t(e)].word == word) {
            *link = m_words[size_t(e)].link;
            return true;
        }
    WordEntry &added = m_words[size_t(m_wordCount)];
    added.word = word;
    added.link = newLink;
    added.next = head;
    head = m_wordCount++;
    return false;
}

// The row pass over one block: every unit of rowBytes(width) bytes gets a slot link. The
// reuse map is emptied when the block starts and at the start of every six-frame window
// (6 x channels x greyBits x blockHeight units).
struct BlockRows
{
    QVector<quint32> links; // one per unit, in data order
    QByteArray compressed; // appended to the image right after the current end
    int reused = 0;        // rows that took the link of an earlier copy
};

BlockRows rowPass(const QByteArray &data, int channels, int greyBits, int blockHeight,
                  int blockWidth, quint32 zeroRowLink, quint32 endLink, ReuseMap &map);

// The same pass fed piece by piece, each piece whole units, so a block's planes need not
// be kept whole: each piece's links go where the caller says, the coded rows are appended
// to coded, a stored row's link being endLink plus its offset from where this block's
// coded rows begin.
class RowPass
{
public:
    // units: the block's unit count, or an estimate (only the map's room follows it).
    RowPass(int channels, int greyBits, int blockHeight, int blockWidth, qint64 units,
            quint32 zeroRowLink, quint32 endLink, ReuseMap &map, QByteArray &coded);
    // links: room for bytes / rowBytes(blockWidth) links.
    void feed(const uchar *data, qsizetype bytes, quint32 *links);
    // The same for a piece that follows one of as many bytes fed just before it (the next
    // frame of a picture): a row equal to the row as many units back, in the same window,
    // takes that row's link without a look in the map.
    void feed(const uchar *data, qsizetype bytes, quint32 *links, const uchar *before,
              const quint32 *beforeLinks);
    // Cuts coded to the bytes written; the pass takes no more pieces after it.
    void finish();
    int reused() const { return m_reused; }

private:
    // feed() for rows of at most eight bytes, each read as one word.
    void feedWords(const uchar *data, qsizetype units, quint32 *links, const uchar *before,
                   const quint32 *beforeLinks);
    // Row i and the rows after it equal to it, to the window's end, take the link of the row
    // before i; returns the last of them.
    qsizetype takeRun(const uchar *data, qsizetype i, qsizetype units, quint32 *links,
                      bool lastReused);
    // Room for a coded row at the end of the block's coded rows.
    uchar *codedRoom();

    int m_rowBytes;
    qint64 m_window;
    qint64 m_untilClear; // units left in the current window
    quint32 m_zeroRowLink;
    quint32 m_endLink;
    qsizetype m_start; // where this block's coded rows begin in m_coded
    qsizetype m_at;    // where the next coded row goes
    int m_reused = 0;
    ReuseMap &m_map;
    QByteArray &m_coded;
};

} // namespace RowCompression
