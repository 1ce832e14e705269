#pragma once

#include <QtGlobal>

#include <vector>

#include "editors/KAVTableModel.h"

// Whether a block of cells overlaps the merges accepted before it, in logarithmic time per
// question (a 2-D Fenwick tree of covered cells); covering costs the block's area. Used
// where a table's merges are read from outside and must not overlap.
class KAVMergeCoverage
{
public:
    KAVMergeCoverage(int rows, int cols)
        : m_rows(rows), m_cols(cols), m_tree(size_t(rows + 1) * (cols + 1), 0)
    {
    }

    bool anyIn(const tagMerge &m) const
    {
        const int r1 = m.row + m.rowSpan, c1 = m.col + m.colSpan;
        return sum(r1, c1) - sum(m.row, c1) - sum(r1, m.col) + sum(m.row, m.col) > 0;
    }

    void cover(const tagMerge &m)
    {
        for (int r = m.row; r < m.row + m.rowSpan; ++r)
            for (int c = m.col; c < m.col + m.colSpan; ++c)
                for (int i = r + 1; i <= m_rows; i += i & -i)
                    for (int j = c + 1; j <= m_cols; j += j & -j)
                        ++m_tree[size_t(i) * (m_cols + 1) + j];
    }

private:
    // Covered cells above row r and left of column c.
    qint64 sum(int r, int c) const
    {
        qint64 s = 0;
        for (int i = r; i > 0; i -= i & -i)
            for (int j = c; j > 0; j -= j & -j)
                s += m_tree[size_t(i) * (m_cols + 1) + j];
        return s;
    }

    int m_rows;
    int m_cols;
    std::vector<qint32> m_tree;
};
