#pragma once

#include <QString>

class KAVResource;

// Background and border parameter texts of programs and areas: older forms turned into
// the current grammar and checked against the resource catalogue, and the thickness of a
// border. Keeps no state; safe on any thread (the catalogue hands out snapshots).
class KAVParaTransform
{
public:
    // A background parameter in the current grammar, validated; "0-0-0" for none.
    static QString transformBKPara(const KAVResource &resource, const QString &para);
    // A border parameter in the current grammar; index forms are validated.
    static QString transformLacePara(const KAVResource &resource, const QString &para);
};
