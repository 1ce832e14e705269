#pragma once

#include <QString>

class KAVResource;

// Background and border parameter texts of programs and areas: older forms turned into
// the current grammar and checked against the resource catalogue, and the thickness of a
// border. Keeps no state; safe on any thread (the catalogue hands out snapshots).
class KAVParaTransform
{
public:
    // A background parameter in the current grammar, validated; "0-0-0" for none. *lost (when
    // given) tells whether it named a picture the catalogue does not hold, which is left out.
    static QString transformBKPara(const KAVResource &resource, const QString &para, bool *lost = nullptr);
    // A border parameter in the current grammar: a border the program has, or a text whose
    // first field is not "lace" (no border), kept as it is. *lost (when given) tells whether it
    // named a border picture the program does not have, which is left out ("0-0-0").
    static QString transformLacePara(const KAVResource &resource, const QString &para, bool *lost = nullptr);
};
