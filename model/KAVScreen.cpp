/*
 * Keeps one LED screen's controller record as a vector of byte-sized entries, and reads, writes
 * and re-derives that record. Accessors read fixed entries through at() and put(), and both ignore
 * indexes outside the record. The string, byte and test forms write the record out with the size
 * swapped when bit 0 of the rotate entry is set; the byte and test forms also end with a byte sum.
 * Choosing a scan, card or work mode goes through the catalogue in m_settings: setScan loads the
 * scan's default record and keeps the old size, mode and rotation, setCardIndex may choose a new
 * scan, and m_scanDepth bounds that recursion.
 */
#include "model/KAVScreen.h"

#include "model/KAVProgram.h"
#include "model/KAVSettings.h"

namespace {

// Two count bytes: no record is longer than this.
constexpr int kMaxParaFields = 255 * 256 + 255 + 2;

// True for an optional sign followed by at least one digit, after trimming, so "-" or an empty
// text is not an integer; numbers() uses it to tell an overflowing number from a word.
bool isInteger(const QString &text)
{
    const QString t = text.trimmed();
    int i = t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+')) ? 1 : 0;
    if (i >= t.size())
        return false;
    for (; i < t.size(); ++i) {
        if (!t.at(i).isDigit())
            return false;
    }
    return true;
}

// Every entry is one byte. A non-numeric field reads as 0; a number outside 0..255
// makes the whole record unusable (false).
bool numbers(const QStringList &fields, QVector<int> &v)
{
    v.clear();
    v.reserve(fields.size());
    for (const QString &f : fields) {
        bool ok = false;
        const qlonglong n = f.toLongLong(&ok);
        // A readable number must lie in 0..255. A text that toLongLong cannot read but that is
        // shaped like an integer (such as twenty nines, beyond 64 bits) is refused as out of range
        // rather than read as 0.
        if (ok ? n < 0 || n > 255 : isInteger(f))
            return false;
        v.append(ok ? int(n) : 0);
    }
    return true;
}

} // namespace

KAVScreen::KAVScreen(KAVSettings *settings, int edition, bool fullColor, int scanNumber,
                     int width, int height, QObject *parent)
    : QObject(parent), mainViewEdition(edition), m_settings(settings)
{
    const int cls = fullColor ? 1 : 0;
    // Scan -1 picks the class default: 41 for full colour, 2 otherwise. The size and work mode set
    // next only take effect if setScan produced a record, because put() ignores indexes of an
    // empty one.
    setScan(scanNumber == -1 ? (fullColor ? 41 : 2) : scanNumber, cls);
    setWidth(width);
    setHeight(height);
    setWorkMode(fullColor ? 1 : 0);
}

KAVScreen::KAVScreen(KAVSettings *settings, QObject *parent) : QObject(parent), m_settings(settings) {}

KAVScreen::~KAVScreen()
{
    clearPrograms();
}

KAVScreen *KAVScreen::clone(QObject *parent) const
{
    // The parameters are copied as they stand: choosing the scan again from the catalogue
    // would only arrive where this screen already is.
    auto *copy = new KAVScreen(m_settings, parent);
    copy->mainViewEdition = mainViewEdition;
    copy->m_para = m_para;
    copy->m_useBKXCZ = m_useBKXCZ;
    copy->ScanType = ScanType;
    copy->showSystemFonts = showSystemFonts;
    copy->extIOMap = extIOMap;
    copy->extIOText = extIOText;
    copy->extIOPins = extIOPins;
    copy->extModules = extModules;
    copy->modbusBaudRate = modbusBaudRate;
    copy->modbusSlaveAddress = modbusSlaveAddress;
    copy->modbusSlaveResponseTime = modbusSlaveResponseTime;
    // Each program is rebuilt with the copy as its parent; Selected and name are set after
    // copyFrom.
    for (const KAVProgram *program : programs) {
        auto *p = new KAVProgram(copy);
        p->copyFrom(*program);
        p->Selected = program->Selected;
        p->name = program->name;
        copy->programs.append(p);
    }
    return copy;
}

// --- byte fields ---------------------------------------------------------------------

int KAVScreen::scanNumber(bool emptyGivesMinusOne) const
{
    // With no record, -1 serves callers that must match no real scan (setCardIndex), and 1 serves
    // everyone else.
    if (m_para.isEmpty())
        return emptyGivesMinusOne ? -1 : 1;
    return word(IdxScanNumber);
}

int KAVScreen::width() const { return word(IdxWidth); }
int KAVScreen::height() const { return word(IdxHeight); }

int KAVScreen::word(int high) const
{
    // Entries 5 and 6 holding 1 and 64 give 1*256+64 = 320; an entry outside the record reads as
    // 0.
    return int((qint64(at(high) & 0xFF) << 8) | qint64(at(high + 1) & 0xFF));
}

void KAVScreen::setWidth(int w)
{
    // Only the low 16 bits survive: 70000 is stored as bytes 17 and 112, which read back as 4464.
    put(IdxWidth, (w >> 8) & 0xFF);
    put(IdxWidth + 1, w & 0xFF);
}

void KAVScreen::setHeight(int h)
{
    put(IdxHeight, (h >> 8) & 0xFF);
    put(IdxHeight + 1, h & 0xFF);
}

int KAVScreen::grayLevel() const { return at(IdxGrayLevel) & 0xFF; }
int KAVScreen::oe() const { return at(IdxOe); }
void KAVScreen::setOe(int v) { put(IdxOe, v); }
int KAVScreen::dataPolarity() const { return at(IdxDataPolarity); }
void KAVScreen::setDataPolarity(int v) { put(IdxDataPolarity, v); }
// Only the value 4 counts as on, and turning it off writes 0.
bool KAVScreen::cpStatus() const { return at(IdxCp) == 4; }
void KAVScreen::setCpStatus(bool on) { put(IdxCp, on ? 4 : 0); }
int KAVScreen::hxyPara() const { return at(IdxBlanking); }

int KAVScreen::hxy(bool onesDigit) const
{
    // The blanking entry holds two decimal digits: 37 gives 7 as the ones digit and 3 as the tens
    // digit, and a hundreds digit is ignored.
    const int v = at(IdxBlanking);
    return onesDigit ? v % 10 : (v % 100) / 10;
}

void KAVScreen::setHxy(bool onesDigit, int digit)
{
    const int v = at(IdxBlanking);
    // One digit is replaced and the other kept, and any hundreds are dropped: with 37, setting the
    // ones digit to 5 gives 35 and setting the tens digit to 5 gives 57.
    put(IdxBlanking, onesDigit ? digit + ((v % 100) / 10) * 10 : (v % 10) + digit * 10);
}

bool KAVScreen::smsp() const { return at(IdxSmsp) & 1; }
void KAVScreen::setSmsp(bool on) { put(IdxSmsp, (at(IdxSmsp) & 0xFE) | (on ? 1 : 0)); }
int KAVScreen::settingLock() const { return at(IdxLock) & 1; }
// The low nibble is cleared and value added, while settingLock() reads back only bit 0.
void KAVScreen::setSettingLock(int value) { put(IdxLock, (at(IdxLock) & 0xF0) + value); }
int KAVScreen::rotate() const { return at(IdxRotate) & 0x0F; }
// The low nibble is the rotation code and the high nibble is kept; bit 0 makes rotatedSize swap
// width and height.
void KAVScreen::setRotate(int code) { put(IdxRotate, (at(IdxRotate) & 0xF0) | code); }
int KAVScreen::cardCode() const { return at(IdxCard); }
void KAVScreen::setCardCode(int code) { put(IdxCard, code); }
int KAVScreen::workMode() const { return at(IdxWorkMode) & 0xFF; }
int KAVScreen::colorCount() const { return at(IdxColorType); }
// Only colour type 2 is full colour, and useBKXCZ() holds only then.
bool KAVScreen::isFullColor() const { return at(IdxColorType) == 2; }
bool KAVScreen::useBKXCZ() const { return m_useBKXCZ && isFullColor(); }
void KAVScreen::setUseBKXCZ(bool on) { m_useBKXCZ = on; }

const QStringList &KAVScreen::colorOrders(int colorClass)
{
    static const QStringList dual{QStringLiteral("0,1"), QStringLiteral("1,0")};
    static const QStringList full{QStringLiteral("0,1,2"), QStringLiteral("0,2,1"),
                                  QStringLiteral("1,0,2"), QStringLiteral("1,2,0"),
                                  QStringLiteral("2,0,1"), QStringLiteral("2,1,0")};
    // Any class other than 1 gets the two-channel orders.
    return colorClass == 1 ? full : dual;
}

int KAVScreen::colorWay() const
{
    if (colorCount() < 1)
        return 0;
    // The current order is built as text from entries 40 and 41, plus 42 on full colour, and
    // looked up. Entries 1,0,2 give "1,0,2" at position 2; an unlisted order, or a colour type
    // below 1, gives 0.
    QStringList parts{QString::number(at(IdxColorOrder)), QString::number(at(IdxColorOrder + 1))};
    if (isFullColor())
        parts << QString::number(at(IdxColorOrder + 2));
    const int i = colorOrders(colorClass()).indexOf(parts.join(QLatin1Char(',')));
    return i < 0 ? 0 : i;
}

void KAVScreen::setColorWay(int way)
{
    if (colorCount() < 1)
        return;
    const QStringList &list = colorOrders(colorClass());
    // A way outside the list falls back to the first order.
    const QStringList values = list.at(way >= 0 && way < list.size() ? way : 0).split(QLatin1Char(','));
    for (int k = 0; k < values.size(); ++k)
        put(IdxColorOrder + k, values.at(k).toInt());
}

void KAVScreen::setColorOrder(const QString &text)
{
    if (colorCount() < 1)
        return;
    const QStringList values = text.split(QLatin1Char(','));
    // Exactly three channels are required whatever the colour class, and a channel that is not a
    // number is stored as 0.
    if (values.size() != 3)
        return;
    for (int k = 0; k < 3; ++k)
        put(IdxColorOrder + k, values.at(k).toInt());
}

// --- catalogue lookups -------------------------------------------------------------

QStringList KAVScreen::cardNames() const
{
    QStringList names = m_settings->cardNames(colorClass());
    if (!names.isEmpty())
        names[0] = tr("Auto");
    return names;
}

int KAVScreen::cardIndex() const { return m_settings->cardIndex(colorClass(), cardCode()); }
QString KAVScreen::cardName(int code) const { return m_settings->cardName(code); }

QStringList KAVScreen::scanDescriptions(int languageIndex) const
{
    return m_settings->scanDescriptions(colorClass(), cardCode(), ScanType, languageIndex);
}

QStringList KAVScreen::scanNumbers() const
{
    return m_settings->scanNumbers(colorClass(), cardCode(), ScanType);
}

QStringList KAVScreen::scanTypes() const { return m_settings->scanTypes(colorClass(), cardCode()); }

int KAVScreen::scanIndex() const
{
    const int i = scanNumbers().indexOf(QString::number(scanNumber()));
    // A scan missing from the filtered list shows as the first entry.
    return i < 0 ? 0 : i;
}

QStringList KAVScreen::workModes(int languageIndex) const
{
    return m_settings->workModeNames(colorClass(), cardCode(), languageIndex);
}

bool KAVScreen::canBoth() const { return m_settings->canBoth(colorClass(), workMode()) == 1; }
QString KAVScreen::maxArea() const { return m_settings->maxArea(colorClass(), cardCode()); }
int KAVScreen::cardMemorySize() const { return m_settings->romSize(colorClass(), cardCode()); }
int KAVScreen::scanPerWidth() const { return m_settings->scanPerWidth(colorClass(), scanNumber()); }
int KAVScreen::scanPerHeight() const { return m_settings->scanPerHeight(colorClass(), scanNumber()); }

bool KAVScreen::isConfigValid() const
{
    return m_settings->isConfigValid(colorClass(), cardCode(), scanNumber(), ScanType, workMode());
}

// --- programs ------------------------------------------------------------------

void KAVScreen::clearPrograms()
{
    for (KAVProgram *program : qAsConst(programs)) {
        // Each program's areas are cleared before the program itself is deleted.
        program->clearRects();
        delete program;
    }
    programs.clear();
}

int KAVScreen::selectedProgramCount() const
{
    int n = 0;
    for (const KAVProgram *program : programs)
        n += program->Selected ? 1 : 0;
    return n;
}

// --- text forms --------------------------------------------------------------------

void KAVScreen::rotatedSize(int &w, int &h) const
{
    w = width();
    h = height();
    // A screen of 320x32 with bit 0 set is written as 32 wide and 320 high; setParaString swaps it
    // back on reading.
    if (at(IdxRotate) & 1)
        std::swap(w, h);
}

QString KAVScreen::paraString(bool both) const
{
    int w, h;
    rotatedSize(w, h);
    QStringList out;
    out.reserve(m_para.size());
    for (int i = 0; i < m_para.size(); ++i) {
        // Entries 5..8 are replaced by the rotated size as high/low byte pairs, and i jumps to 8
        // so that the loop resumes at entry 9.
        if (i == IdxWidth) {
            out << QString::number(w / 256) << QString::number(w % 256)
                << QString::number(h / 256) << QString::number(h % 256);
            i = IdxHeight + 1;
            continue;
        }
        // Entry 14 is written as 3 only when both is asked for and useBKXCZ() holds.
        out << QString::number(i == IdxWorkValue4 && both && useBKXCZ() ? 3 : m_para.at(i));
    }
    return out.join(QLatin1Char(','));
}

bool KAVScreen::setParaString(const QString &text)
{
    const QStringList fields = text.split(QLatin1Char(','));
    // At least kMinParaFields entries are needed so that every fixed index exists, and there may
    // be no more than two count bytes can describe.
    if (fields.size() < kMinParaFields || fields.size() > kMaxParaFields)
        return false;
    QVector<int> values;
    if (!numbers(fields, values))
        return false;
    // Entries 0 and 1 count the entries after them, so 48 fields need 0 and 46. The record is only
    // taken after every check, so a refused text leaves the screen as it was.
    if (qint64(fields.size()) != qint64(values.at(1)) + 2 + qint64(values.at(0)) * 256)
        return false;
    m_para = values;
    // The text carries the rotated size, so the swap back leaves width() and height() holding the
    // unrotated one.
    if (at(IdxRotate) & 1) {
        const int w = width(), h = height();
        setWidth(h);
        setHeight(w);
    }
    const int modes = workModes().size();
    // A work mode the card does not list becomes 1 if the card has several modes and the colour
    // type is 2, and 0 otherwise.
    if (workMode() >= modes)
        setWorkMode(modes > 1 && colorCount() == 2 ? 1 : 0);
    // The extended-I/O texts follow the card the new record names.
    setCardTexts(cardIndex());
    return true;
}

void KAVScreen::paraBytes(QByteArray &out) const
{
    // An empty record is sent as a single 0 byte.
    if (m_para.isEmpty()) {
        out.append(char(0));
        return;
    }
    int w, h;
    rotatedSize(w, h);
    // Bytes are appended to out, and the sum covers only this record from its third byte, skipping
    // the two count bytes.
    const int start = out.size();
    for (int i = 0; i < m_para.size(); ++i) {
        if (i == IdxWidth) {
            out.append(char(w >> 8)).append(char(w)).append(char(h >> 8)).append(char(h));
            i = IdxHeight + 1;
            continue;
        }
        // Unlike paraString, entry 14 becomes 3 whenever useBKXCZ() holds.
        out.append(char(i == IdxWorkValue4 && useBKXCZ() ? 3 : m_para.at(i) & 0xFF));
    }
    quint32 sum = 0;
    for (int i = start + 2; i < out.size(); ++i)
        sum += quint8(out.at(i));
    // The low 8 bits of the sum close the record, so the record is one byte longer than its
    // entries.
    out.append(char(sum & 0xFF));
}

QByteArray KAVScreen::paraBytes() const
{
    QByteArray out;
    paraBytes(out);
    return out;
}

QString KAVScreen::simpleScanPara(bool withWorkMode) const
{
    int w, h;
    rotatedSize(w, h);
    // The fields, joined by '|', are: card, scan, the work mode if asked for, the rotated width
    // and height, the three colour-order entries as "a,b,c", the lock bit, OE, polarity and colour
    // type.
    QStringList parts{QString::number(cardCode()), QString::number(scanNumber())};
    if (withWorkMode)
        parts << QString::number(at(IdxWorkMode));
    parts << QString::number(w) << QString::number(h)
          << QStringLiteral("%1,%2,%3").arg(at(IdxColorOrder)).arg(at(IdxColorOrder + 1)).arg(at(IdxColorOrder + 2))
          << QString::number(at(IdxLock) & 1) << QString::number(at(IdxOe))
          << QString::number(at(IdxDataPolarity)) << QString::number(at(IdxColorType));
    return parts.join(QLatin1Char('|'));
}

QString KAVScreen::cloudScreenPara() const
{
    // The size is unrotated: a full-colour screen of 320x32 on scan 41 gives "1-41-320-32".
    return QStringLiteral("%1-%2-%3-%4")
        .arg(isFullColor() ? 1 : 0)
        .arg(scanNumber())
        .arg(width())
        .arg(height());
}

void KAVScreen::scanTestBytes(int cardCode, int width, int height, int scanNumber, int workMode,
                              int colorWay, int blanking, int lockByte, QByteArray &out) const
{
    // The record starts from the catalogue default for the given scan in this screen's colour
    // class, not from the screen's own record. It replaces whatever out held, and the size is
    // written as given, without rotation.
    const QStringList fields = m_settings->scanPara(colorClass(), scanNumber).split(QLatin1Char(','));
    out.clear();
    for (const QString &f : fields)
        out.append(char(f.toInt() & 0xFF));
    auto set = [&out](int i, int v) {
        // Indexes past the end of the catalogue's record are skipped.
        if (i >= 0 && i < out.size())
            out[i] = char(v & 0xFF);
    };
    // A record too short to hold its own count keeps what the catalogue gave.
    if (out.size() >= 2) {
        const int n = out.size() - 2;
        set(0, n >> 8);
        set(1, n);
    }
    set(IdxLock, lockByte);
    set(IdxCard, cardCode);
    set(IdxWorkMode, workMode);
    set(IdxBlanking, blanking);
    set(IdxWidth, width >> 8);
    set(IdxWidth + 1, width);
    set(IdxHeight, height >> 8);
    set(IdxHeight + 1, height);
    // The colour type is judged by this screen, not by the record built here; on full colour the
    // five work values come from the class-1 catalogue entry for the work mode.
    if (isFullColor()) {
        const QStringList values = m_settings->workModePara(1, workMode).split(QLatin1Char(','));
        // Inside this block the local array at hides the member at().
        const int at[] = {IdxWorkValue1, IdxGrayLevel, IdxWorkValue3, IdxWorkValue4, IdxWorkValue5};
        for (int k = 0; k < 5 && k < values.size(); ++k)
            set(at[k], values.at(k).toInt());
    }
    if (colorCount() >= 1) {
        const QStringList &list = colorOrders(colorClass());
        const QStringList order = list.at(colorWay >= 0 && colorWay < list.size() ? colorWay : 0)
                                      .split(QLatin1Char(','));
        for (int k = 0; k < order.size(); ++k)
            set(IdxColorOrder + k, order.at(k).toInt());
    }
    quint32 sum = 0;
    for (int i = 2; i < out.size(); ++i)
        sum += quint8(out.at(i));
    // The sum covers everything after the two count bytes; a record of two bytes or fewer ends
    // with 0.
    out.append(char(out.size() > 2 ? sum & 0xFF : 0));
}

QString KAVScreen::extendedIOPara() const
{
    QStringList items;
    // Items come in QMap order, sorted by pin: pins A=1 and B=0 with text T give "A.1,B.0;T".
    for (auto it = extIOMap.cbegin(); it != extIOMap.cend(); ++it)
        items << it.key() + QLatin1Char('.') + it.value();
    return items.join(QLatin1Char(',')) + QLatin1Char(';') + extIOText;
}

void KAVScreen::setExtendedIOPara(const QString &text)
{
    extIOMap.clear();
    extIOText.clear();
    if (text.isEmpty())
        return;
    const QStringList parts = text.split(QLatin1Char(';'));
    // An empty text, or any text without exactly one ';', leaves both members cleared.
    if (parts.size() != 2)
        return;
    if (!parts.at(0).isEmpty()) {
        for (const QString &item : parts.at(0).split(QLatin1Char(','))) {
            const QStringList kv = item.split(QLatin1Char('.'));
            // An item without exactly one '.' is skipped.
            if (kv.size() == 2)
                extIOMap.insert(kv.at(0), kv.at(1));
        }
    }
    extIOText = parts.at(1);
}

// --- scan, card, work mode -----------------------------------------------------------

void KAVScreen::setScan(int scanNumber, int colorClass)
{
    // A colour class of -1 keeps the screen's current class.
    const int cls = colorClass == -1 ? this->colorClass() : colorClass;
    QStringList fields = m_settings->scanPara(cls, scanNumber).split(QLatin1Char(','));

    // The old record's size, mode, rotation, card and SMSP are kept so that the new scan's
    // defaults do not overwrite them.
    const bool had = !m_para.isEmpty();
    const int w = had ? width() : 0, h = had ? height() : 0;
    const int mode = had ? workMode() : 0, rot = had ? rotate() : 0;
    const int card = had ? cardIndex() : 0;
    const bool sm = had && smsp();

    // The catalogue's count bytes are rewritten to match its field count, so 48 fields get 0 and
    // 46.
    const int n = fields.size() - 2;
    if (fields.size() >= 2) {
        fields[0] = QString::number((n >> 8) & 0xFF);
        fields[1] = QString::number(n & 0xFF);
    }
    // If setParaString refuses the catalogue record, the screen stays unchanged.
    if (!setParaString(fields.join(QLatin1Char(','))))
        return;

    // A card that does not support the scan picks another; one level of that is enough.
    ++m_scanDepth;
    // setCardIndex may call setScan again. The raised depth lets that nested call choose at most
    // one more scan; after that, setCardIndex no longer chooses.
    setCardIndex(card);
    --m_scanDepth;

    // Only a screen whose old record had a width of at least 1 gets its settings back. On the
    // first scan the new defaults stand; the rotation takes its low nibble from before and its
    // high nibble from the new record.
    if (w >= 1) {
        setWidth(w);
        setHeight(h);
        setWorkMode(mode);
        put(IdxRotate, (at(IdxRotate) & 0xF0) | rot);
        setSmsp(sm);
    }
}

void KAVScreen::setCardIndex(int index)
{
    setCardCode(m_settings->cardCode(colorClass(), index));

    // With no scan left to choose (the scan-type filter excludes all of the card's) the
    // screen keeps its scan rather than pick from an empty list.
    const QStringList allowed = scanNumbers();
    // scanNumber(true) is -1 on an empty record, and no list holds -1, so a screen without a
    // record takes a scan here whenever the list is not empty and the depth allows it.
    if (m_scanDepth < 2 && !allowed.isEmpty()
        && !allowed.contains(QString::number(scanNumber(true)))) {
        // The class default (41 or 2) is preferred; otherwise the card's first allowed scan is
        // used.
        QString next = isFullColor() ? QStringLiteral("41") : QStringLiteral("2");
        if (!allowed.contains(next))
            next = allowed.first();
        setScan(next.toInt(), -1);
    }

    // A work mode beyond the card's list falls back to 1 on full colour and 0 otherwise.
    if (workMode() >= workModes().size())
        setWorkMode(isFullColor() ? 1 : 0);

    const int cards = m_settings->cards(colorClass()).size();
    // An index the catalogue has no card for is passed on as -1.
    setCardTexts(index >= 0 && index < cards ? index : -1);
}

void KAVScreen::setCardTexts(int index)
{
    const QStringList ext = m_settings->cardExtInfo(colorClass(), index);
    // Parts the catalogue does not give become empty texts.
    extIOPins = ext.value(0);
    extModules = ext.value(1);
}

void KAVScreen::setWorkMode(int index)
{
    // Nothing is written before a record exists.
    if (m_para.isEmpty())
        return;
    if (index < 0 || index >= workModes().size())
        index = 0;
    put(IdxWorkMode, index);
    const QStringList values = m_settings->workModePara(colorClass(), index).split(QLatin1Char(','));
    const int targets[] = {IdxWorkValue1, IdxGrayLevel, IdxWorkValue3, IdxWorkValue4, IdxWorkValue5};
    // Up to five catalogue values go to entries 9, 10, 11, 14 and 15, stopping at the first empty
    // value, so the entries after it keep what they held.
    for (int k = 0; k < 5 && k < values.size() && !values.at(k).isEmpty(); ++k)
        put(targets[k], values.at(k).toInt() & 0xFF);
    // A mode that cannot do both turns BKXCZ off, and choosing a mode that can does not turn it
    // back on.
    if (m_useBKXCZ && m_settings->canBoth(colorClass(), index) != 1)
        m_useBKXCZ = false;
}
