#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The network settings of a controller's network module (address, server, alias, router):
// tag-length-value items after AA 55 AA 55 02 <function>, then 04. Pure functions; the
// client-address page and the settings read share them.
namespace KAVNetworkSettings {

// The read request for address (01), server (02) and alias (05), without rpac envelope.
QByteArray readRequest();

// The network-settings write. type 0 automatic addressing, 1 static with the four
// addresses, any other an address block of FF. An empty serverIP leaves the server unset.
// With router set (direct mode only), the router name and password items follow. False,
// out empty, when the router name or password does not fit its 35 GB2312 bytes.
bool writeFrame(QByteArray &out, int type, const QString &ip, const QString &mask, const QString &gateway,
                const QString &dns, const QString &serverIP, int serverPort, bool router,
                const QString &route = QString(), const QString &routePwd = QString());

// Item 70 or 71: length byte, GB2312 text, zeros to 36 bytes; 36 FF for an empty text.
// False when the text passes 35 bytes.
bool routerValue(const QString &text, QByteArray *value);

// The address-reset payload for a MAC text "00-1A-2B-3C-4D-5E"; empty when the text does
// not have six parts.
QByteArray resetPayload(const QString &mac);

// A settings or controller-information reply in either framing: AA 55 AA 55 02 32 xx or
// AA 55 AA 55 F0 02 32, items from offset 7.
bool isSettingsReply(const QByteArray &payload);

// One text per item of a settings reply (AA 55 AA 55 02 32 xx or AA 55 AA 55 F0 02 32,
// items from offset 7); tag 9E gives two, unknown tags an empty text. An item whose
// length runs past the payload ends the parse. Empty list for another framing.
QStringList decode(const QByteArray &payload);

} // namespace KAVNetworkSettings
