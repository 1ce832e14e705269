/*
 * Collects cases from many data rows into one request, so the peer starts once per table. Each row
 * then gets back its slice of the answers by offset and count.
 */
#include "support/PeerBatch.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "support/TestSupport.h"

namespace testsupport {

void PeerBatch::clear()
{
    m_cases = m_answers = QJsonArray();
    m_rows.clear();
    m_ok = false;
}

void PeerBatch::add(const QString &tag, const QJsonArray &cases)
{
    // A tag added twice keeps only its latest slice, though its earlier cases still go to the
    // peer.
    m_rows.insert(tag, qMakePair(m_cases.size(), cases.size()));
    for (const QJsonValue &c : cases)
        m_cases.append(c);
}

bool PeerBatch::run(const QString &script, const QStringList &args)
{
    const QByteArray out = runPeer(script, args, QJsonDocument(QJsonObject{{"cases", m_cases}}).toJson(), &m_ok);
    m_answers = QJsonDocument::fromJson(out).array();
    m_ok = m_ok && m_answers.size() == m_cases.size();
    return m_ok;
}

QJsonArray PeerBatch::answers(const QString &tag) const
{
    QJsonArray out;
    const auto row = m_rows.value(tag, qMakePair(0, 0));
    // The result is empty for an unknown tag or a failed run.
    for (int i = row.first; m_ok && i < row.first + row.second; ++i)
        out.append(m_answers.at(i));
    return out;
}

} // namespace testsupport
