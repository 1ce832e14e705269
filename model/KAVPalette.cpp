#include "model/KAVPalette.h"

namespace KAVPalette {

const QStringList &fullColourEntries()
{
    static const QStringList entries = QStringLiteral(
        "#ff0000,#00ff00,#ffff00,#0000ff,#00ffff,#ff00ff,#ffffff,none,more,"
        "#ff2000,#ff6000,#ff9f00,#ffdf00,#dfff00,#9fff00,#60ff00,#20bf00,#00ff20,"
        "#00ff60,#00ff9f,#00ffdf,#00dfff,#009fff,#0060ff,#0020bf,#2000ff,#6000ff,"
        "#9f00ff,#df00ff,#ff00df,#ff009f,#ff0060,#bf0020,#bf5040,#bf8f40,#afbf40,"
        "#70bf40,#40bf50,#40bf8f,#40afbf,#4070bf,#5040bf,#8f40bf,#bf40af,#bf4070,"
        "#c8c8c8,#9f9f9f,#606060").split(QLatin1Char(','));
    return entries;
}

bool takesRandom(int areaType)
{
    return areaType == 0 || areaType == 7;
}

QStringList colours(int colourType, int areaType, const QString &userColours)
{
    switch (colourType) {
    case Single:
        return {QStringLiteral("#ff0000")};
    case Dual: {
        QStringList out{QStringLiteral("#ff0000"), QStringLiteral("#00ff00"), QStringLiteral("#ffff00")};
        if (takesRandom(areaType))
            out << QStringLiteral("random");
        return out;
    }
    case Full: {
        QStringList out = fullColourEntries();
        // Texts can be drawn in random colours; other areas get black in the empty slot's
        // place at the end instead.
        if (takesRandom(areaType))
            out[7] = QStringLiteral("random");
        else
            out << QStringLiteral("#000000");
        // An empty name between two commas would be a swatch without a colour.
        if (!userColours.isEmpty())
            out << userColours.split(QLatin1Char(','), Qt::SkipEmptyParts);
        out << QStringLiteral("+");
        return out;
    }
    default:
        return {};
    }
}

} // namespace KAVPalette
