#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Texts of the values a controller returns for the settings dialogs, decoded from the
// settings block (the parameter read) and the short LAN replies. Pure functions.
namespace KAVSettingsReply {

// The text for a read type (0 brightness, 1 timed power, 2 timed brightness, 3 brightening,
// 5 heartbeat, 6 Wi-Fi switch-off delay, 7 refresh frequency); types 4 and 8 go through the
// network-settings decoder and are not handled here (empty). direct: the block was read on
// the direct link (the Wi-Fi delay sits at another offset). Bytes past the reply read as 0.
QString text(const QByteArray &reply, int type, bool direct);
// The length a reply for the read type must reach to hold what the type reads from the
// settings block; 0 for the types read otherwise (heartbeat, network settings).
int neededLength(int type, bool direct);

// The 11-part text of a stored screen-parameter block (the 82 read):
// card|scan|work|width|height|c40,c41,c42|rotation|lock|OE|polarity|colour type.
// Empty when the block is not whole: count, length above 20, 8-bit sum.
QString storedScreenText(const QByteArray &block);
// The same 11 parts of a parameter block as it stands, unchecked (the screen's own block).
QString parameterText(const QByteArray &block);

} // namespace KAVSettingsReply
