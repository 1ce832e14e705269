#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The extended inputs of a controller card: which pins and which optional functions are
// still free, given the card's texts and the sensor areas already placed.
//
// Pins: entries "name.key" joined by ",". Functions: one entry per sensor kind k, a flag
// or "flag.key.key…" naming the pins the function occupies.
namespace KAVExtendedIO {

struct Usage
{
    QSet<int> kinds;   // sensor kinds whose function occupies pins
    QStringList keys;  // the pins they occupy (duplicates kept)
};

// What the sensor areas of a screen (their first items' kinds) occupy.
Usage usage(const QString &functions, const QList<int> &sensorKinds);

// The pin names, each entry up to its ".".
QString pinNames(const QString &pins);
// "names;flags": flag 0 for an occupied pin, else 1; ";" without pins or functions.
QString ioEnabledPara(const QString &pins, const QString &functions, const QList<int> &sensorKinds);
// The function entries, those occupying pins re-decided: 1 when none of their pins is
// taken by another function, else 0; "0,0,0,0,0" without a function text.
QString supportedFunctionsPara(const QString &functions, const QList<int> &sensorKinds);

// Operator values that would split the stored text differently ("," ";" "." and the
// field separators) are refused.
bool isStorableKey(const QString &key);
bool isStorableValue(const QString &value);

} // namespace KAVExtendedIO
