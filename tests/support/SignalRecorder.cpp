/*
 * Records emissions from an object without generated meta code. The constructor connects each
 * signal the target declares beyond QObject's own to an invented method index on the recorder. The
 * qt_metacall override turns each call into an Entry holding the name and arguments, in emission
 * order. The query methods scan those entries linearly.
 */
#include "support/SignalRecorder.h"

#include <QMetaMethod>

SignalRecorder::SignalRecorder(QObject *target) : QObject(nullptr), m_target(target)
{
    const QMetaObject *mo = target->metaObject();
    // Starting after QObject's methods leaves QObject's own signals unrecorded.
    for (int i = QObject::staticMetaObject.methodCount(); i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.methodType() != QMetaMethod::Signal)
            continue;
        // Each signal goes to a slot id of our own, one past QObject's methods.
        const int slot = metaObject()->methodCount() + m_signals.size();
        QMetaObject::connect(target, i, this, slot, Qt::DirectConnection);
        m_signals << m;
    }
}

int SignalRecorder::qt_metacall(QMetaObject::Call call, int id, void **args)
{
    // The base call handles its own ids and returns id minus its method count; a negative result
    // means it was consumed.
    id = QObject::qt_metacall(call, id, args);
    if (id < 0 || call != QMetaObject::InvokeMetaMethod)
        return id;
    if (id < m_signals.size()) {
        const QMetaMethod &m = m_signals.at(id);
        Entry e{QString::fromLatin1(m.name()), {}};
        for (int a = 0; a < m.parameterCount(); ++a)
            e.args << QVariant(m.parameterType(a), args[a + 1]);
        m_entries << e;
    }
    return -1;
}

QStringList SignalRecorder::names() const
{
    QStringList n;
    for (const Entry &e : m_entries)
        n << e.name;
    return n;
}

QStringList SignalRecorder::namesAmong(const QStringList &wanted) const
{
    QStringList n;
    for (const Entry &e : m_entries)
        if (wanted.contains(e.name))
            n << e.name;
    return n;
}

int SignalRecorder::count(const QString &name) const
{
    int c = 0;
    for (const Entry &e : m_entries)
        c += e.name == name;
    return c;
}

int SignalRecorder::indexOf(const QString &name, int from) const
{
    for (int i = from; i < m_entries.size(); ++i)
        if (m_entries.at(i).name == name)
            return i;
    return -1;
}
