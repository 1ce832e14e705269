#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// What the built-in resource catalogue holds, written from its list of names.
namespace resourcefixtures {

// Address of a built-in "gif" item among the first 46 (b01 … b25, c01 … c21).
inline QString gifAddress(int i)
{
    const QString name = i < 25 ? QString("b%1.gif").arg(i + 1, 2, 10, QChar('0'))
                                : QString("c%1.gif").arg(i - 24, 2, 10, QChar('0'));
    return "background/gif/" + name;
}

// "from", …, "to" as texts.
inline QStringList numbers(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QString::number(i);
    return out;
}

} // namespace resourcefixtures
