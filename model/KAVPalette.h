#pragma once

#include <QString>
#include <QStringList>

// The colours the colour pickers offer, by the screen's colour type and the kind of the
// current area. Words in the list are not colours: "none" (an empty swatch), "more"
// (shows further colours), "random" (a colour per character) and "+" (add a colour).
namespace KAVPalette {

// Colour types of a screen.
enum ColourType { Single = 0, Dual = 1, Full = 2 };

// The built-in colours of a full-colour screen, in the order the picker shows them.
const QStringList &fullColourEntries();

// True for areas whose text can take random colours: captions and animations.
bool takesRandom(int areaType);

// The picker list. areaType is -1 without a current area; userColours is the stored
// list of colours the operator added, joined by ",". Unknown colour types give nothing.
QStringList colours(int colourType, int areaType, const QString &userColours);

} // namespace KAVPalette
