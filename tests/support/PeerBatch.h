#pragma once

#include <QHash>
#include <QJsonArray>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtTest>

namespace testsupport {

// A peer that takes {"cases": [..]} on standard input and prints a JSON list of one
// answer per case, asked once for a whole data table: the _data function adds each row's
// cases under the row's tag and runs the peer; each row then takes its own answers.
class PeerBatch
{
public:
    void clear();
    void add(const QString &tag, const QJsonArray &cases);
    // One start of the peer for every case added; false when it failed or answered
    // another number of cases.
    bool run(const QString &script, const QStringList &args);
    bool ok() const { return m_ok; }
    // The answers to the cases added under tag (by default the current row's).
    QJsonArray answers(const QString &tag = QString::fromUtf8(QTest::currentDataTag())) const;

private:
    QJsonArray m_cases, m_answers;
    QHash<QString, QPair<int, int>> m_rows; // tag -> first case, count
    bool m_ok = false;
};

} // namespace testsupport
