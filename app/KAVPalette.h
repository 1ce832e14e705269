#pragma once

#include <QObject>
#include <QPalette>
#include <QVariantMap>

// The palette of the standard controls, made from the theme's colours. A palette written
// role by role in QML gives every colour group the same colour, so a disabled list or
// button would look enabled; this one gives disabled controls colours of their own.
// QML reads it as the singleton Palette (import tool.kav.palette 1.0).
class KAVPalette : public QObject
{
    Q_OBJECT
public:
    explicit KAVPalette(QObject *parent = nullptr);
    static void registerQmlType();

    // colours: role name ("window", "buttonText", "highlight" …) to colour, for every group;
    // disabled: the roles that differ while a control is disabled. Unknown names are left out.
    Q_INVOKABLE QPalette make(const QVariantMap &colours, const QVariantMap &disabled) const;
};
