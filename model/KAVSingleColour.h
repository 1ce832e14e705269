#pragma once

#include <QList>

class KAVProgram;

// What a screen's programs become when the screen turns single-colour: red texts and
// clock faces, no coloured backgrounds or borders.
namespace KAVSingleColour {

// Returns true when anything changed; a dial or date area always counts as changed.
bool convert(const QList<KAVProgram *> &programs);

} // namespace KAVSingleColour
