#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

// Keeps the project of the last run close behind the operator: a short quiet time after
// the last sign of a change (or, while changes keep coming, at the latest a fixed time
// after the first one) the project's text is made and written when it differs from what
// the file holds. Signs of a change are the operator's input (when installed as an event
// filter) and noteChange(); a sign that changed nothing costs one text and no write.
class KAVAutosave : public QObject
{
    Q_OBJECT
public:
    // The project's text as the file would hold it.
    using Text = std::function<QByteArray()>;
    // Writes that text safely; false when it could not be written.
    using Write = std::function<bool(const QByteArray &)>;

    static constexpr int kQuietMs = 2000;
    static constexpr int kLatestMs = 20000;

    KAVAutosave(Text text, Write write, int quietMs = kQuietMs, int latestMs = kLatestMs,
                QObject *parent = nullptr);

    // Something may have changed: a check follows after the quiet time.
    void noteChange();
    // The file now holds text (written or read elsewhere); an unchanged project is not
    // written again.
    void noteSaved(const QByteArray &text);
    // The same, by the SHA-1 of the file's bytes.
    void noteSavedDigest(const QByteArray &digest);
    // A write of the same file failed and the operator was told elsewhere: the next
    // failures here are not said again until a write succeeds.
    void noteFailureSaid();
    // Checks now: writes when the project differs from the file. False when a write
    // failed.
    bool saveNow();
    bool isPending() const { return m_quiet.isActive(); }
    // No more checks (leaving).
    void stop();

    // Key, mouse, wheel, touch and drop events anywhere count as signs of a change.
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // A write failed after the last one that succeeded (said once until one succeeds).
    void failed();

private:
    Text m_text;
    Write m_write;
    int m_quietMs;
    int m_latestMs;
    QTimer m_quiet;
    QElapsedTimer m_firstChange;
    QByteArray m_savedDigest;
    bool m_failing = false;
    bool m_stopped = false;
};
