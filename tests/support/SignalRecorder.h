#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>

// Records every signal an object emits, in order, with its arguments.
class SignalRecorder : public QObject
{
public:
    explicit SignalRecorder(QObject *target);

    struct Entry
    {
        QString name;
        QVariantList args;
    };

    const QList<Entry> &entries() const { return m_entries; }
    QStringList names() const;
    void clear() { m_entries.clear(); }
    // Names of the signals recorded, restricted to the given set, in order.
    QStringList namesAmong(const QStringList &wanted) const;
    int count(const QString &name) const;
    int indexOf(const QString &name, int from = 0) const;

    int qt_metacall(QMetaObject::Call call, int id, void **args) override;

private:
    QObject *m_target;
    QList<QMetaMethod> m_signals;
    QList<Entry> m_entries;
};
