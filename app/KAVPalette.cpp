/*
 * Builds a QPalette for QML from two maps of role names to colours. The first map sets each role
 * in every colour group; the second then overrides roles in the Disabled group alone. Role names
 * are resolved through one static table. Keys the table lacks and values that convert to no valid
 * colour are skipped, so any role not named keeps its value from the default-constructed QPalette.
 */
#include "app/KAVPalette.h"

#include <QColor>
#include <QHash>
#include <QQmlEngine>

KAVPalette::KAVPalette(QObject *parent) : QObject(parent) {}

void KAVPalette::registerQmlType()
{
    // Each engine that asks for the singleton gets a new KAVPalette from this factory; the object
    // holds no state, so separate instances give the same palettes.
    qmlRegisterSingletonType<KAVPalette>("tool.kav.palette", 1, 0, "Palette",
                                         [](QQmlEngine *, QJSEngine *) -> QObject * { return new KAVPalette; });
}

namespace {
const QHash<QString, QPalette::ColorRole> &roles()
{
    // Built on first use and shared by every later call.
    static const QHash<QString, QPalette::ColorRole> table{
        {QStringLiteral("window"), QPalette::Window},
        {QStringLiteral("windowText"), QPalette::WindowText},
        {QStringLiteral("base"), QPalette::Base},
        {QStringLiteral("alternateBase"), QPalette::AlternateBase},
        {QStringLiteral("text"), QPalette::Text},
        {QStringLiteral("button"), QPalette::Button},
        {QStringLiteral("buttonText"), QPalette::ButtonText},
        {QStringLiteral("brightText"), QPalette::BrightText},
        {QStringLiteral("light"), QPalette::Light},
        {QStringLiteral("midlight"), QPalette::Midlight},
        {QStringLiteral("mid"), QPalette::Mid},
        {QStringLiteral("dark"), QPalette::Dark},
        {QStringLiteral("shadow"), QPalette::Shadow},
        {QStringLiteral("highlight"), QPalette::Highlight},
        {QStringLiteral("highlightedText"), QPalette::HighlightedText},
        {QStringLiteral("link"), QPalette::Link},
        {QStringLiteral("linkVisited"), QPalette::LinkVisited},
        {QStringLiteral("toolTipBase"), QPalette::ToolTipBase},
        {QStringLiteral("toolTipText"), QPalette::ToolTipText},
        {QStringLiteral("placeholderText"), QPalette::PlaceholderText},
    };
    return table;
}

void apply(QPalette &palette, const QVariantMap &colours, bool allGroups)
{
    for (auto it = colours.constBegin(); it != colours.constEnd(); ++it) {
        const auto role = roles().constFind(it.key());
        // A value that does not convert gives an invalid colour, which the check below drops.
        const QColor colour = it.value().value<QColor>();
        if (role == roles().constEnd() || !colour.isValid())
            continue;
        if (allGroups)
            palette.setColor(role.value(), colour);
        else
            palette.setColor(QPalette::Disabled, role.value(), colour);
    }
}
} // namespace

QPalette KAVPalette::make(const QVariantMap &colours, const QVariantMap &disabled) const
{
    QPalette palette;
    // The order matters: setColor without a group writes every group, Disabled included, so
    // applying the all-group colours after the disabled ones would overwrite them.
    apply(palette, colours, true);
    apply(palette, disabled, false);
    return palette;
}
