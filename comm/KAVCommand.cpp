/*
 * Builds the byte frames sent to a controller and to its network module, and checks a controller's
 * reply. Controller commands go through controller(), which puts a payload between the four-byte
 * preamble with two zero bytes and a closing 04. Network-module frames start with the preamble and
 * 02 and are built by hand, with heartbeat() and lanQuery() serving as the opening of longer ones.
 * Wi-Fi names and passwords pass through textFrame() and encipheredRecord(), which zero-pad the
 * record to 8-byte blocks and encipher it with the owned KAVCrypto before framing. Schedule and
 * setting builders parse operator text, and any missing or non-numeric part becomes 0.
 */
#include "comm/KAVCommand.h"

#include "model/KAVClock.h"

#include <QStringList>

#include <algorithm>

namespace {

const char kPreamble[] = "\xAA\x55\xAA\x55";
// Largest value a one-byte length field can carry; a longer text or padded record makes the bool
// builders fail.
constexpr int kMaxLengthByte = 255;
// Largest value of the two-byte big-endian lengths that programmerCommand writes.
constexpr int kMaxField16 = 0xFFFF;

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

char byteOf(int value)
{
    // Keeps the low 8 bits, so 300 becomes 44 and -1 becomes 0xFF.
    return static_cast<char>(value & 0xFF);
}

quint8 byteAt(const QByteArray &a, int i)
{
    // Out-of-range indexes, negative ones included, read as 0.
    return (i >= 0 && i < a.size()) ? static_cast<quint8>(a.at(i)) : 0;
}

// The bytes of a dotted address text, one per part (fewer parts give fewer bytes).
QByteArray addressBytes(const QString &text)
{
    QByteArray out;
    const QStringList parts = text.split(QLatin1Char('.'));
    for (const QString &part : parts)
        out.append(byteOf(part.trimmed().toInt()));
    return out;
}

// hour:minute of a schedule time; a part that is not a number counts as 0.
void splitTime(const QString &time, int *hour, int *minute)
{
    const QStringList hm = time.split(QLatin1Char(':'));
    *hour = hm.value(0).trimmed().toInt();
    *minute = hm.value(1).trimmed().toInt();
}

// The longest prefix of the text whose UTF-8 form has at most maxBytes bytes, never
// ending inside a character (surrogate pairs stay whole).
QByteArray utf8Prefix(const QString &text, int maxBytes)
{
    QByteArray out;
    int i = 0;
    while (i < text.size()) {
        // A high surrogate followed by its low one is measured as one character; a lone surrogate
        // goes one unit at a time.
        int units = (text.at(i).isHighSurrogate() && i + 1 < text.size()
                     && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
        const QByteArray bytes = text.mid(i, units).toUtf8();
        // Stops at the first character that would pass the limit: with maxBytes 3, "aé€" keeps
        // "aé" (1 + 2 bytes) because "€" needs three more.
        if (out.size() + bytes.size() > maxBytes)
            break;
        out.append(bytes);
        i += units;
    }
    return out;
}

void padToBlock(QByteArray &record)
{
    // Zero bytes fill the record to the next multiple of 8, because crypt() leaves other lengths
    // untouched; a 10-byte record grows to 16.
    while (record.size() % 8 != 0)
        record.append('\0');
}

} // namespace

// The reply tail holds the four bytes that replyAccepted() checks before AC; encryption starts on.
KAVCommand::KAVCommand(QObject *parent)
    : QObject(parent), m_replyTail(hex("a500a500")), m_encrypt(1)
{
}

void KAVCommand::controller(QByteArray &out, const QByteArray &payload) const
{
    out.clear();
    // The layout is AA 55 AA 55, 00 00, the payload, then 04; the payload's first byte is the
    // command code.
    out.append(kPreamble, 4);
    out.append('\0').append('\0');
    out.append(payload);
    out.append('\x04');
}

void KAVCommand::probe(QByteArray &out) const { controller(out, hex("ff")); }

void KAVCommand::setBright(QByteArray &out, int level) const
{
    controller(out, QByteArray(1, '\x0A') + byteOf(level));
}

void KAVCommand::brightening(QByteArray &out, int type) const
{
    // Type 1 sends FF, any other value 00.
    controller(out, hex(type == 1 ? "0bff" : "0b00"));
}

void KAVCommand::setFrequency(QByteArray &out, int value) const
{
    controller(out, QByteArray(1, '\x86') + byteOf(value));
}

void KAVCommand::correctTime(QByteArray &out) const
{
    correctTime(out, KAVClock::now());
}

void KAVCommand::correctTime(QByteArray &out, const QDateTime &moment) const
{
    const QDate d = moment.date();
    const QTime t = moment.time();
    QByteArray p(1, '\x07');
    p.append(byteOf(t.second())).append(byteOf(t.minute())).append(byteOf(t.hour()));
    p.append(byteOf(d.day())).append(byteOf(d.month()));
    p.append(byteOf(d.dayOfWeek() % 7)); // Sunday (7) is 0
    p.append(byteOf(d.year() + 48));     // low 8 bits: year - 2000 for 2000..2255
    controller(out, p);
}

void KAVCommand::powerOn(QByteArray &out) const { controller(out, hex("08")); }
void KAVCommand::powerOff(QByteArray &out) const { controller(out, hex("09")); }

void KAVCommand::timerPowerOn(QByteArray &out) const
{
    controller(out, hex("0dffffffffffffffffff"));
}

void KAVCommand::timerPowerOff(QByteArray &out) const
{
    controller(out, hex("0d00000000ffffffff00"));
}

void KAVCommand::timerPower(QByteArray &out, const QString &schedule) const
{
    // Four switching times fit: the first two enabled entries are taken.
    QStringList times;
    const QStringList entries = schedule.split(QLatin1Char('|'));
    for (const QString &entry : entries) {
        if (!entry.startsWith(QLatin1Char('1')))
            continue;
        const QStringList fields = entry.split(QLatin1Char(','));
        // Each enabled entry "1,<on>,<off>" yields an on time tagged ",1" and an off time tagged
        // ",0"; entries not starting with '1' are skipped.
        times << fields.value(1) + QLatin1String(",1") << fields.value(2) + QLatin1String(",0");
        if (times.size() == 4)
            break;
    }
    std::sort(times.begin(), times.end()); // zero-padded times sort by time of day; off first
    // Unused slots stay FF: the frame is 0D, four hour/minute pairs at bytes 1..8, and the on mask
    // at byte 9.
    QByteArray p = hex("0dffffffffffffffffff");
    int mask = 0;
    for (int i = 0; i < times.size(); ++i) {
        const QStringList parts = times.at(i).split(QLatin1Char(','));
        int hour = 0, minute = 0;
        splitTime(parts.value(0), &hour, &minute);
        p[1 + 2 * i] = byteOf(hour);
        p[2 + 2 * i] = byteOf(minute);
        if (parts.value(1) == QLatin1String("1"))
            mask |= 1 << (3 - i);
    }
    // With no on time, byte 9 stays FF, as in timerPowerOn.
    if (mask > 0)
        p[9] = byteOf(mask);
    controller(out, p);
}

void KAVCommand::timerBright(QByteArray &out, const QString &schedule) const
{
    const QStringList parts = schedule.split(QLatin1Char('|'));
    const QString flags = parts.value(0);
    // The schedule is "flags|times|values": flag i being '1' enables time i and value i, and at
    // most four enabled entries fill the slots in order.
    const QStringList times = parts.value(1).split(QLatin1Char(','));
    const QStringList values = parts.value(2).split(QLatin1Char(','));
    QByteArray p(1, '\x0C');
    // Four slots of hour, minute and value, FF where unused.
    p.append(QByteArray(12, '\xFF'));
    int slot = 0;
    for (int i = 0; i < times.size() && slot < 4; ++i) {
        if (i >= flags.size() || flags.at(i) != QLatin1Char('1'))
            continue;
        int hour = 0, minute = 0;
        splitTime(times.at(i), &hour, &minute);
        p[1 + 3 * slot] = byteOf(hour);
        p[2 + 3 * slot] = byteOf(minute);
        // The value is sent inverted: 55 goes out as 200 and 0 as 255.
        p[3 + 3 * slot] = byteOf(255 - values.value(i).trimmed().toInt());
        ++slot;
    }
    controller(out, p);
}

void KAVCommand::closeWiFi(QByteArray &out, int value, bool direct) const
{
    // direct chooses 0F, otherwise 1A, before the value byte.
    controller(out, QByteArray(1, direct ? '\x0F' : '\x1A') + byteOf(value));
}

void KAVCommand::initialization(QByteArray &out, int type) const
{
    controller(out, QByteArray(1, '\x1B') + byteOf(type));
}

void KAVCommand::initCard(QByteArray &out) const { controller(out, hex("98a5")); }
void KAVCommand::readProgramHeader(QByteArray &out) const { controller(out, hex("0e01")); }
void KAVCommand::readProgramSetting(QByteArray &out) const { controller(out, hex("0e02")); }
void KAVCommand::readSetting(QByteArray &out) const { controller(out, hex("82")); }
void KAVCommand::readVersion(QByteArray &out) const { controller(out, hex("83")); }

void KAVCommand::readParams(QByteArray &out) const
{
    controller(out, hex("ac020000000000000100"));
}

void KAVCommand::readMemory13(QByteArray &out) const
{
    controller(out, hex("ac010000000d00000004"));
}

void KAVCommand::readMemory33(QByteArray &out) const
{
    controller(out, hex("ac010000002100000004"));
}

bool KAVCommand::replyAccepted(const QByteArray &reply, int command)
{
    const int n = reply.size();
    // Fewer than nine bytes cannot hold the checked positions; the last byte is never checked.
    if (n < 9)
        return false;
    const auto at = [&reply](int i) { return static_cast<quint8>(reply.at(i)); };
    // The command is compared by its low byte only.
    return at(0) == 0xA5 && at(1) == 0x00 && at(2) == 0x5A && at(n - 8) == 0xA5 && at(n - 7) == 0x00
           && at(n - 6) == 0xA5 && at(n - 5) == 0x00 && at(n - 4) == 0xAC
           && at(n - 3) == static_cast<quint8>(command) && at(n - 2) == 0x88;
}

void KAVCommand::dataCheck(QByteArray &out, const QByteArray &block) const
{
    out.clear();
    out.append(kPreamble, 4);
    out.append(hex("000078e100000000"));
    for (int i = 15; i <= 18; ++i)
        out.append(static_cast<char>(byteAt(block, i)));
}

void KAVCommand::upgrade(QByteArray &out, const QByteArray &head, int type) const
{
    out.clear();
    out.append(kPreamble, 4);
    // Type 1 selects the first header and any other type the second; either is followed by the
    // first four bytes of head.
    out.append(type == 1 ? hex("000070e100000000") : hex("02410000000000"));
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>(byteAt(head, i)));
}

void KAVCommand::setScanPara(QByteArray &out, const QString &values) const
{
    QByteArray p = hex("9708");
    int check = 0;
    const QStringList items = values.split(QLatin1Char(','));
    for (int i = 0; i < items.size(); ++i) {
        const int v = items.at(i).trimmed().toInt();
        p.append(byteOf(v));
        // Only the third and later items enter the check byte: "1,2,3,4" sends 01 02 03 04 and
        // then 07.
        if (i >= 2)
            check += v;
    }
    // The sum keeps only its low byte.
    p.append(byteOf(check));
    controller(out, p);
}

void KAVCommand::testScan(QByteArray &out, const QByteArray &bytes) const
{
    controller(out, hex("9705") + bytes);
}

void KAVCommand::testPattern(QByteArray &out, int kind) const
{
    // Kinds 0 and 1 pick their own codes, and any other kind picks the third.
    controller(out, hex(kind == 0 ? "9701" : kind == 1 ? "9704" : "970c"));
}

void KAVCommand::tracingPoint(QByteArray &out, int type) const
{
    // The second byte is 9 + type, so type 2 sends 0B.
    controller(out, QByteArray(1, '\x97') + byteOf(9 + type));
}

void KAVCommand::testWeiTiao(QByteArray &out, int type) const
{
    // Type 0, type 1 and any other value select three fixed frames.
    controller(out, hex(type == 0 ? "8701" : type == 1 ? "870301" : "870302"));
}

void KAVCommand::testSetWeiTiao(QByteArray &out, int value) const
{
    // The 16-bit value goes high byte first: 0x1234 sends 12 34.
    controller(out, QByteArray(1, '\x87') + '\x02' + byteOf(value >> 8) + byteOf(value));
}

bool KAVCommand::programmerCommand(QByteArray &out, const QString &items) const
{
    out.clear();
    QByteArray block;
    // Items are split at ';' and their fields at '_'; each field's width and value come from
    // parseRepeatValue, and appendBigEndian writes the value in that many bytes.
    const QStringList list = items.split(QLatin1Char(';'));
    for (const QString &item : list) {
        QByteArray bytes;
        const QStringList fields = item.split(QLatin1Char('_'));
        for (const QString &field : fields) {
            int width = 0, value = 0;
            KAVPublicTools::parseRepeatValue(field, width, value);
            // A field wider than a whole item can never fit its length field.
            if (width > kMaxField16)
                return false;
            KAVPublicTools::appendBigEndian(bytes, value, width);
            // Checked after each field, so an item is abandoned as soon as it passes its two-byte
            // length.
            if (bytes.size() > kMaxField16)
                return false;
        }
        // Each item goes out as its two-byte big-endian length, then its bytes.
        KAVPublicTools::appendBigEndian(block, bytes.size(), 2);
        block.append(bytes);
        // The whole block also needs a two-byte length.
        if (block.size() > kMaxField16)
            return false;
    }
    // The block's own length follows 16 00 00; every false return happens before controller(), so
    // out stays empty.
    QByteArray p = hex("160000");
    KAVPublicTools::appendBigEndian(p, block.size(), 2);
    p.append(block);
    controller(out, p);
    return true;
}

bool KAVCommand::encipheredRecord(QByteArray &out, char subCommand, QByteArray record) const
{
    out.clear();
    // Padding comes before the length check, so the limit counts padded bytes.
    padToBlock(record);
    if (record.size() > kMaxLengthByte)
        return false;
    // Enciphering in place keeps the length, so the length byte matches the bytes sent.
    m_crypto.crypt(record, false);
    QByteArray p(1, '\x89');
    // The payload is 89, the sub-command, the record length and the enciphered record.
    p.append(subCommand).append(byteOf(record.size())).append(record);
    controller(out, p);
    return true;
}

bool KAVCommand::textFrame(QByteArray &out, char plainCommand, char subCommand,
                           const QByteArray &text, bool enciphered) const
{
    out.clear();
    // The length byte counts the bytes sent; a longer text would wrap it.
    if (text.size() > kMaxLengthByte)
        return false;
    if (!enciphered) {
        // A plain frame is the command byte, the text length, then the text.
        controller(out, QByteArray(1, plainCommand) + byteOf(text.size()) + text);
        return true;
    }
    // The enciphered record is CA, the length and the text, then padded; because padding counts
    // toward 255, a text of 247 bytes fails (249 pads to 256), while 246 passes (248).
    QByteArray record(1, '\xCA');
    record.append(byteOf(text.size())).append(text);
    return encipheredRecord(out, subCommand, record);
}

bool KAVCommand::changeWifiName(QByteArray &out, const QString &name) const
{
    return textFrame(out, '\x80', '\x80', name.toUtf8(), m_encrypt == 1);
}

bool KAVCommand::changeWifiPwd(QByteArray &out, const QString &password) const
{
    QString text = password;
    if (text.size() < 8)
        text = (text + QStringLiteral("~~~~~~~~")).left(8);
    return textFrame(out, '\x77', '\x90', text.toUtf8(), m_encrypt == 1);
}

bool KAVCommand::setWiFiAccessPwd(QByteArray &out, const QString &password) const
{
    // Always enciphered, so the plain command byte is never used.
    return textFrame(out, '\0', '\xC0', password.toUtf8(), true);
}

bool KAVCommand::answerChallenge(const QString &password, QByteArray &frame) const
{
    // With encryption off, the received frame is left as it is and counts as answered.
    if (m_encrypt != 1)
        return true;
    // A challenge frame: 9 header bytes, at least one enciphered block, one end byte.
    const int inner = frame.size() - 10;
    // An 18-byte frame gives one 8-byte block at offset 9; 10 bytes or fewer, or a length that is
    // not whole blocks, fail.
    if (inner <= 0 || inner % 8 != 0) {
        frame.clear();
        return false;
    }
    QByteArray challenge = frame.mid(9, inner);
    m_crypto.crypt(challenge, true);
    // Only the first four deciphered bytes are sent back, followed by the password length and the
    // password.
    challenge.truncate(4);
    const QByteArray text = password.toUtf8();
    if (text.size() > kMaxLengthByte) {
        frame.clear();
        return false;
    }
    challenge.append(byteOf(text.size())).append(text);
    // The answer replaces the received frame under sub-command A1; a padded answer over 255 bytes
    // fails.
    if (!encipheredRecord(frame, '\xA1', challenge)) {
        frame.clear();
        return false;
    }
    return true;
}

void KAVCommand::search(QByteArray &out, int udpPort) const
{
    out.clear();
    out.append(kPreamble, 4);
    // The UDP port goes high byte first, after 02 24.
    out.append('\x02').append('\x24').append(byteOf(udpPort >> 8)).append(byteOf(udpPort));
    out.append(hex("020004"));
}

void KAVCommand::lanQuery(QByteArray &out) const
{
    out.clear();
    out.append(kPreamble, 4);
    out.append(hex("0232"));
}

void KAVCommand::readConfig(QByteArray &out, int code, int length) const
{
    lanQuery(out);
    // When both code and length are at least 1, one item is asked for, closed by 04; otherwise a
    // fixed list of items is asked for.
    if (code >= 1 && length >= 1)
        out.append(byteOf(code)).append(byteOf(length)).append('\x04');
    else
        out.append(hex("9f03a208a318a418a510a610a704a80ca001a11804"));
}

void KAVCommand::heartbeat(QByteArray &out) const
{
    out.clear();
    out.append(kPreamble, 4);
    out.append(hex("0233"));
}

QByteArray KAVCommand::heartbeat() const
{
    QByteArray out;
    heartbeat(out);
    return out;
}

void KAVCommand::setClientIP(QByteArray &out, const QString &address, const QString &mask,
                             const QString &gateway, const QString &dns) const
{
    QByteArray value;
    if (address.isEmpty()) {
        // An empty address sends seventeen FF bytes in place of the whole value.
        value = QByteArray(17, '\xFF');
    } else {
        value.append('\0');
        // After a zero byte come the mask, gateway, address and then DNS; four-part addresses give
        // a 17-byte value.
        value.append(addressBytes(mask)).append(addressBytes(gateway)).append(addressBytes(address));
        value.append(dns.isEmpty() ? QByteArray(4, '\0') : addressBytes(dns));
    }
    heartbeat(out);
    // The item's length byte is the length of the value that follows.
    out.append('\x01').append(byteOf(value.size())).append(value).append('\0').append('\x04');
}

void KAVCommand::setServerIP(QByteArray &out, const QString &address, int port) const
{
    heartbeat(out);
    out.append('\x02').append('\x06').append(addressBytes(address));
    // The length byte 06 counts four address bytes and two port bytes; the port goes high byte
    // first.
    out.append(byteOf(port >> 8)).append(byteOf(port)).append('\0').append('\x04');
}

void KAVCommand::setAlias(QByteArray &out, const QString &alias) const
{
    // At most 49 UTF-8 bytes of the alias, cut at a character boundary, then zeros up to the 56
    // bytes that the length byte 38 announces.
    QByteArray field = utf8Prefix(alias, kAliasBytes);
    field.append(QByteArray(56 - field.size(), '\0'));
    heartbeat(out);
    out.append('\x05').append('\x38').append(field).append('\x04');
}
