/*
 * Turns a screen into its stored JSON document and back. Writing goes through the objects' string
 * forms into a {"Screen": …} object, and the checksum is the byte sum of the indented text without
 * its "Checksums" member. It is added by writing twice, by patching a 0 in place, or by
 * IndentedText writing the text key by key. Reading checks that sum and writes a document that
 * fails it to a failure file. It then builds a new screen with its programs, areas and items,
 * repairing geometry, rewriting background and border texts, and recording the references and
 * areas it left out.
 */
#include "model/KAVScreenJson.h"

#include "model/KAVAreaLayout.h"
#include "model/KAVLace.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include "model/KAVParaTransform.h"
#include "model/KAVInfo.h"
#include "model/KAVPaths.h"
#include "model/KAVProgram.h"
#include "model/KAVPublicTools.h"
#include "model/KAVRect.h"
#include "model/KAVResource.h"
#include "model/KAVScreen.h"

namespace {

// Keys of the document; the spelling is the stored format.
const QString kScreen = QStringLiteral("Screen");
const QString kChecksums = QStringLiteral("Checksums");
const QString kPara = QStringLiteral("para");
const QString kIsBothBKXCZ = QStringLiteral("isBothBKXCZ");
const QString kShowSystemFonts = QStringLiteral("showSystemFonts");
const QString kMainViewEdition = QStringLiteral("mainViewEdition");
const QString kScanType = QStringLiteral("ScanType");
const QString kShowClientByGroup = QStringLiteral("showClientByGroup");
const QString kExtentedIOPara = QStringLiteral("ExtentedIOPara");
const QString kModBusBaudRate = QStringLiteral("ModBusBaudRate");
const QString kModBusSlaveResponseTime = QStringLiteral("ModBusSlaveResponseTime");
const QString kModBusSlaveAddress = QStringLiteral("ModBusSlaveAddress");
const QString kProgram = QStringLiteral("Program");
const QString kLayoutIndex = QStringLiteral("LayoutIndex");
const QString kSelected = QStringLiteral("Selected");
const QString kRect = QStringLiteral("Rect");
const QString kInfo = QStringLiteral("Info");

// Area type codes: 0 is a caption, 10 an older sensor code read as 11, and nothing above 11 is
// known.
constexpr int kTypeCaption = 0;
constexpr int kTypeOldSensor = 10;
constexpr int kTypeSensor = 11;
constexpr int kLastType = 11;
// The screen's size lives in two bytes; nothing on a screen lies beyond.
constexpr int kMaxCoordinate = 65535;

// showClientByGroup is written only when a pointer is given, and screenToJson passes none.
QJsonObject writeScreen(const KAVScreen *screen, const bool *showClientByGroup)
{
    QJsonObject s;
    // Passing false keeps entry 14 as it is held; BKXCZ travels in its own key.
    s.insert(kPara, screen->paraString(false));
    s.insert(kIsBothBKXCZ, screen->useBKXCZ() ? 1 : 0);
    s.insert(kShowSystemFonts, screen->showSystemFonts);
    s.insert(kMainViewEdition, screen->mainViewEdition);
    s.insert(kScanType, screen->ScanType);
    if (showClientByGroup)
        s.insert(kShowClientByGroup, *showClientByGroup);
    s.insert(kExtentedIOPara, screen->extendedIOPara());
    s.insert(kModBusBaudRate, screen->modbusBaudRate);
    s.insert(kModBusSlaveResponseTime, screen->modbusSlaveResponseTime);
    s.insert(kModBusSlaveAddress, screen->modbusSlaveAddress);

    QJsonArray programs;
    for (const KAVProgram *program : screen->programs) {
        QJsonObject p;
        p.insert(kPara, program->paraString());
        p.insert(kLayoutIndex, program->LayoutIndex);
        p.insert(kSelected, program->Selected);
        QJsonArray rects;
        for (const KAVRect *rect : program->rects) {
            if (!rect)
                continue;
            QJsonObject r;
            r.insert(kPara, rect->paraString());
            QJsonArray infos;
            for (const KAVInfo *info : rect->infos)
                infos.append(QJsonObject{{kPara, info->paraString(true)}});
            r.insert(kInfo, infos);
            rects.append(r);
        }
        p.insert(kRect, rects);
        programs.append(p);
    }
    s.insert(kProgram, programs);
    return QJsonObject{{kScreen, s}};
}

// Position and size as no editor leaves them (negative, empty or beyond any screen) are
// brought back onto the screen; everything else is left to the editor's own fitting.
void repairGeometry(KAVRect *rect, const QSize &screenSize)
{
    QRect g = rect->geometry;
    const int left = qBound(0, g.left(), kMaxCoordinate);
    const int top = qBound(0, g.top(), kMaxCoordinate);
    int width = g.width();
    int height = g.height();
    // A width outside 1..65535 becomes the rest of the screen from left, at least 1: on a screen
    // 320 wide, left 300 gives 20 and left 400 gives 1.
    if (width < 1 || width > kMaxCoordinate)
        width = qMax(1, screenSize.width() - left);
    if (height < 1 || height > kMaxCoordinate)
        height = qMax(1, screenSize.height() - top);
    rect->geometry = QRect(left, top, width, height);
}

// A texture reference is the 1-based position of an item of the "XC" category.
bool isTexturePosition(const KAVResource &resource, const QString &para)
{
    // One to nine ASCII digits, so the number always fits an int.
    if (para.isEmpty() || para.size() > 9)
        return false;
    for (const QChar c : para) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    const int position = para.toInt();
    // The first category of type XC decides, and without one no position is valid.
    for (const ResourceCategory &c : resource.categories()) {
        if (c.type == QLatin1String("XC"))
            return position >= 1 && position <= c.items.size();
    }
    return false;
}

void noteLeftOut(QStringList &leftOut, const QString &reference)
{
    // Each reference is listed once, in the order it was first met.
    if (!leftOut.contains(reference))
        leftOut << reference;
}

// Background and border texts in the current grammar; a reference to a picture neither the
// program nor the catalogue holds is noted as left out.
QString transformBackground(const KAVResource &resource, const QString &para, QStringList &leftOut)
{
    bool lost = false;
    // The transform sets lost when a named picture cannot be found, and the original text is what
    // gets noted.
    const QString result = KAVParaTransform::transformBKPara(resource, para, &lost);
    if (lost)
        noteLeftOut(leftOut, para);
    return result;
}

QString transformBorder(const KAVResource &resource, const QString &para, QStringList &leftOut)
{
    bool lost = false;
    const QString result = KAVParaTransform::transformLacePara(resource, para, &lost);
    if (lost)
        noteLeftOut(leftOut, para);
    return result;
}

// The sum of the bytes as unsigned values, wrapping at 2^32.
quint32 byteSum(const QByteArray &bytes)
{
    quint32 sum = 0;
    for (const char c : bytes)
        sum += static_cast<unsigned char>(c);
    return sum;
}

} // namespace

QSize KAVScreenJson::defaultContentSize(KAVInfo *, const QSize &, int, int)
{
    // Every item measures 8x14, whatever it holds, until setContentMeasure supplies a measure.
    return QSize(8, 14);
}

QJsonObject KAVScreenJson::writeScreenJson(const KAVScreen *screen, bool showClientByGroup)
{
    return writeScreen(screen, &showClientByGroup);
}

// This form carries no showClientByGroup key, and it is the layout checksummedScreenJson writes.
QJsonObject KAVScreenJson::screenToJson(const KAVScreen *screen)
{
    return writeScreen(screen, nullptr);
}

QByteArray KAVScreenJson::toIndentedJson(const QJsonObject &document)
{
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

// The sum covers the document as given, so a "Checksums" member still in it would count;
// addChecksum and readScreenJson remove it first.
quint32 KAVScreenJson::checksum(const QJsonObject &document)
{
    return byteSum(toIndentedJson(document));
}

void KAVScreenJson::addChecksum(QJsonObject &document)
{
    document.remove(kChecksums);
    const quint32 sum = checksum(document);
    // The sum is stored as a signed 32-bit number, so 3000000000 is written as -1294967296;
    // readScreenJson compares it back as unsigned.
    document.insert(kChecksums, static_cast<qint32>(sum));
}

QByteArray KAVScreenJson::checksummedJson(QJsonObject document)
{
    // Written with a checksum of 0: the sum of the rest is the text's sum less the bytes
    // that entry adds (its line and one comma, wherever the key sorts), and the 0 is then
    // replaced by it.
    document.insert(kChecksums, 0);
    QByteArray text = toIndentedJson(document);
    // Only a top-level member has a line end and exactly four spaces before its quote; deeper keys
    // have more spaces, and strings hold no raw line end.
    const QByteArray line = "\n    \"" + kChecksums.toUtf8() + "\": 0";
    const int at = text.indexOf(line);
    if (at < 0) { // not a form this writer makes: written the long way
        addChecksum(document);
        return toIndentedJson(document);
    }
    // The text is "{", a line end, the member line and its comma, then the rest; dropping the line
    // and the comma leaves exactly the text without the member. A document holding only the
    // checksum has no comma.
    quint32 sum = byteSum(text) - byteSum(line);
    if (document.size() > 1)
        sum -= static_cast<unsigned char>(',');
    // at + line.size() - 1 is the 0, which is replaced by the sum, signed as in addChecksum.
    text.replace(at + line.size() - 1, 1, QByteArray::number(static_cast<qint32>(sum)));
    return text;
}

namespace {

// The indented text QJsonDocument writes: four spaces a level, keys in the order the object
// keeps them (sorted), strings as UTF-8 with quotes, backslashes and control characters
// escaped, and a code unit that is half of no pair as \u with lower-case digits.
class IndentedText
{
public:
    explicit IndentedText(QByteArray &out) : m_out(out) {}

    // The indent is four spaces a level, then the quoted name and ": "; the value follows on the
    // same line.
    void key(const QString &name, int level)
    {
        m_out.append(4 * level, ' ');
        string(name);
        m_out.append(": ", 2);
    }
    // An object or array: its bracket after a key, or as an element of an array.
    void open(char bracket) { m_out.append(bracket).append('\n'); }
    void openElement(char bracket, int level)
    {
        m_out.append(4 * level, ' ');
        open(bracket);
    }
    // Between the members of an object or array: after its last one, only the line end.
    void next(bool last) { m_out.append(last ? "\n" : ",\n"); }
    // No line end follows the bracket; next() adds it, with a comma unless the member was the
    // last. An empty object or array is its bracket line followed by the closing bracket on its
    // own indented line.
    void close(char bracket, int level)
    {
        m_out.append(4 * level, ' ');
        m_out.append(bracket);
    }
    void number(qint64 value) { m_out.append(QByteArray::number(value)); }
    void boolean(bool value) { m_out.append(value ? "true" : "false"); }

    // A member holding a text, a number or a flag, and what follows it.
    void textMember(const QString &name, int level, const QString &value, bool last)
    {
        key(name, level);
        string(value);
        next(last);
    }
    void numberMember(const QString &name, int level, qint64 value, bool last)
    {
        key(name, level);
        number(value);
        next(last);
    }
    void flagMember(const QString &name, int level, bool value, bool last)
    {
        key(name, level);
        boolean(value);
        next(last);
    }

    void string(const QString &text)
    {
        static const char digits[] = "0123456789abcdef";
        auto escaped = [this](char16_t u) {
            const char e[6] = {'\\', 'u', digits[(u >> 12) & 15], digits[(u >> 8) & 15],
                               digits[(u >> 4) & 15], digits[u & 15]};
            m_out.append(e, 6);
        };
        m_out.append('"');
        const QChar *at = text.constData();
        const QChar *const end = at + text.size();
        while (at != end) {
            const char16_t u = at->unicode();
            ++at;
            // Printable ASCII other than quote and backslash goes out as it is.
            if (u >= 0x20 && u < 0x80 && u != '"' && u != '\\') {
                m_out.append(char(u));
            } else if (u < 0x80) {
                char letter = 0;
                switch (u) {
                case '"': letter = '"'; break;
                case '\\': letter = '\\'; break;
                case '\b': letter = 'b'; break;
                case '\f': letter = 'f'; break;
                case '\n': letter = 'n'; break;
                case '\r': letter = 'r'; break;
                case '\t': letter = 't'; break;
                default: break;
                }
                if (letter) {
                    const char e[2] = {'\\', letter};
                    m_out.append(e, 2);
                } else {
                    escaped(u);
                }
            } else if (u < 0x800) {
                // Two-byte UTF-8: U+00E9 gives C3 A9.
                m_out.append(char(0xC0 | (u >> 6)));
                m_out.append(char(0x80 | (u & 0x3F)));
            } else if (!QChar::isSurrogate(u)) {
                // Three-byte UTF-8: U+4E2D gives E4 B8 AD.
                m_out.append(char(0xE0 | (u >> 12)));
                m_out.append(char(0x80 | ((u >> 6) & 0x3F)));
                m_out.append(char(0x80 | (u & 0x3F)));
            } else if (QChar::isHighSurrogate(u) && at != end && at->isLowSurrogate()) {
                const char32_t c = QChar::surrogateToUcs4(u, at->unicode());
                ++at;
                m_out.append(char(0xF0 | (c >> 18)));
                m_out.append(char(0x80 | ((c >> 12) & 0x3F)));
                m_out.append(char(0x80 | ((c >> 6) & 0x3F)));
                m_out.append(char(0x80 | (c & 0x3F)));
            } else {
                escaped(u);
            }
        }
        m_out.append('"');
    }

private:
    QByteArray &m_out;
};

// The "Screen" object of screenToJson at level 1, its keys in their sorted order.
void writeScreenText(const KAVScreen *screen, IndentedText &w)
{
    // Keys are in byte order, capitals before lower case: ExtentedIOPara through ScanType, then
    // isBothBKXCZ, mainViewEdition, para and showSystemFonts, the last one without a comma.
    w.open('{');
    w.textMember(kExtentedIOPara, 2, screen->extendedIOPara(), false);
    w.textMember(kModBusBaudRate, 2, screen->modbusBaudRate, false);
    w.numberMember(kModBusSlaveAddress, 2, screen->modbusSlaveAddress, false);
    w.textMember(kModBusSlaveResponseTime, 2, screen->modbusSlaveResponseTime, false);
    w.key(kProgram, 2);
    w.open('[');
    for (int p = 0; p < screen->programs.size(); ++p) {
        const KAVProgram *program = screen->programs.at(p);
        w.openElement('{', 3);
        // Inside a program the order is LayoutIndex, Rect, Selected, para, and inside an area it
        // is Info, para.
        w.numberMember(kLayoutIndex, 4, program->LayoutIndex, false);
        w.key(kRect, 4);
        w.open('[');
        // Null areas are dropped first so that the last area written is known and takes no comma.
        QVector<const KAVRect *> rects;
        for (const KAVRect *rect : program->rects)
            if (rect)
                rects.append(rect);
        for (int r = 0; r < rects.size(); ++r) {
            w.openElement('{', 5);
            w.key(kInfo, 6);
            w.open('[');
            const auto &infos = rects.at(r)->infos;
            for (int i = 0; i < infos.size(); ++i) {
                w.openElement('{', 7);
                w.textMember(kPara, 8, infos.at(i)->paraString(true), true);
                w.close('}', 7);
                w.next(i + 1 == infos.size());
            }
            w.close(']', 6);
            // Info is never an area's last member, because para follows it.
            w.next(false);
            w.textMember(kPara, 6, rects.at(r)->paraString(), true);
            w.close('}', 5);
            w.next(r + 1 == rects.size());
        }
        w.close(']', 4);
        w.next(false);
        w.flagMember(kSelected, 4, program->Selected, false);
        w.textMember(kPara, 4, program->paraString(), true);
        w.close('}', 3);
        w.next(p + 1 == screen->programs.size());
    }
    w.close(']', 2);
    w.next(false);
    w.textMember(kScanType, 2, screen->ScanType, false);
    w.numberMember(kIsBothBKXCZ, 2, screen->useBKXCZ() ? 1 : 0, false);
    w.numberMember(kMainViewEdition, 2, screen->mainViewEdition, false);
    w.textMember(kPara, 2, screen->paraString(false), false);
    w.flagMember(kShowSystemFonts, 2, screen->showSystemFonts, true);
    w.close('}', 1);
}

} // namespace

QByteArray KAVScreenJson::checksummedScreenJson(const KAVScreen *screen)
{
    // {"Checksums": sum, "Screen": {...}}: the sum is that of the text without its line.
    QByteArray body;
    IndentedText w(body);
    w.key(kScreen, 1);
    writeScreenText(screen, w);
    // This ends the Screen member's line and closes the document with a final line end.
    body.append("\n}\n");
    // The text without the checksum line is "{\n" followed by body, so its sum is the two sums
    // added.
    const quint32 sum = byteSum(body) + byteSum(QByteArray("{\n"));
    QByteArray text("{\n");
    IndentedText head(text);
    head.key(kChecksums, 1);
    // The sum is signed as in addChecksum, so a sum of 2^31 or more appears negative.
    head.number(static_cast<qint32>(sum));
    head.next(false);
    text.append(body);
    return text;
}

// A null resource means the shared instance is used.
KAVScreenJson::KAVScreenJson(KAVSettings *settings, KAVResource *resource)
    : m_settings(settings),
      m_resource(resource ? resource : KAVResource::instance()),
      m_measure(&KAVScreenJson::defaultContentSize)
{
}

void KAVScreenJson::setContentMeasure(ContentMeasure measure)
{
    // An empty measure restores the fixed default.
    m_measure = measure ? std::move(measure) : ContentMeasure(&KAVScreenJson::defaultContentSize);
}

QString KAVScreenJson::failureFile() const
{
    // With no file set, the file is ReadScreenFailed among the application's files.
    return m_failureFile.isEmpty() ? KAVPaths::appFile(QStringLiteral("ReadScreenFailed"))
                                   : m_failureFile;
}

void KAVScreenJson::writeFailureFile(const QJsonObject &document) const
{
    // QSaveFile replaces the file only on commit; if it cannot be opened, nothing is written and
    // no error is reported.
    QSaveFile file(failureFile());
    if (file.open(QIODevice::WriteOnly)) {
        file.write(toIndentedJson(document));
        file.commit();
    }
}

KAVScreenJson::ReadResult KAVScreenJson::readScreenJson(QJsonObject document) const
{
    ReadResult result;
    // Without a Screen member the result is returned as constructed, with no screen.
    if (!document.contains(kScreen))
        return result;

    if (document.contains(kChecksums)) {
        // take() removes the member so that the sum covers the rest, and a stored value that is
        // not a number counts as 0.
        const QJsonValue stored = document.take(kChecksums);
        result.storedChecksum = stored.isDouble() ? stored.toInt() : 0;
        result.computedChecksum = checksum(document);
        if (static_cast<quint32>(result.storedChecksum) != result.computedChecksum) {
            // The failure file holds "stored-computed", such as "12-34", in place of the checksum,
            // and no screen is built.
            document.insert(kChecksums, QStringLiteral("%1-%2")
                                            .arg(result.storedChecksum)
                                            .arg(result.computedChecksum));
            writeFailureFile(document);
            result.status = ChecksumMismatch;
            return result;
        }
    }

    const QJsonObject s = document.value(kScreen).toObject();
    // If setParaString refuses the para text, the constructed record of a screen that is not full
    // colour, on its default scan at 320x32, remains.
    auto screen = std::make_unique<KAVScreen>(m_settings, 1, false, -1, 320, 32);
    screen->setParaString(s.value(kPara).toString());

    // Each of the following keys is applied only when present; absent ones keep the constructor's
    // values.
    if (s.contains(kMainViewEdition))
        screen->mainViewEdition = s.value(kMainViewEdition).toInt();
    if (s.contains(kIsBothBKXCZ))
        screen->setUseBKXCZ(s.value(kIsBothBKXCZ).toInt() == 1);
    if (s.contains(kShowSystemFonts)) {
        screen->showSystemFonts = s.value(kShowSystemFonts).toBool();
        result.hasShowSystemFonts = true;
    }
    if (s.contains(kScanType))
        screen->ScanType = s.value(kScanType).toString();
    if (s.contains(kShowClientByGroup)) {
        result.hasShowClientByGroup = true;
        result.showClientByGroup = s.value(kShowClientByGroup).toBool();
    }
    if (s.contains(kExtentedIOPara))
        screen->setExtendedIOPara(s.value(kExtentedIOPara).toString());
    if (s.contains(kModBusBaudRate))
        screen->modbusBaudRate = s.value(kModBusBaudRate).toString();
    if (s.contains(kModBusSlaveResponseTime))
        screen->modbusSlaveResponseTime = s.value(kModBusSlaveResponseTime).toString();
    if (s.contains(kModBusSlaveAddress))
        screen->modbusSlaveAddress = s.value(kModBusSlaveAddress).toInt();

    // Areas are repaired against the size the para text gave.
    const QSize screenSize(screen->width(), screen->height());
    const QJsonArray programs = s.value(kProgram).toArray();
    for (const QJsonValue &pv : programs) {
        const QJsonObject p = pv.toObject();
        auto *program = new KAVProgram(screen.get());
        program->setParaString(p.value(kPara).toString());
        // Background and border texts are rewritten into the current grammar right after the
        // program's para text is read.
        program->bkPara = transformBackground(*m_resource, program->bkPara, result.leftOut);
        program->lacePara = transformBorder(*m_resource, program->lacePara, result.leftOut);
        if (p.contains(kLayoutIndex))
            program->LayoutIndex = p.value(kLayoutIndex).toInt();
        if (p.contains(kSelected))
            program->Selected = p.value(kSelected).toBool();
        const QJsonArray rects = p.value(kRect).toArray();
        for (int i = 0; i < rects.size(); ++i) {
            if (program->rectCount() >= KAVProgram::kMaxRects) {
                // areas past the eighth are dropped
                result.droppedAreas += rects.size() - i;
                break;
            }
            KAVRect *rect = readRect(rects.at(i).toObject(), screenSize, result);
            // An area that addRect refuses is deleted here and counted as dropped.
            if (program->addRect(rect) < 0) {
                delete rect;
                ++result.droppedAreas;
            }
        }
        screen->programs.append(program);
    }

    result.screen = std::move(screen);
    result.status = Ok;
    return result;
}

KAVRect *KAVScreenJson::readRect(const QJsonObject &object, const QSize &screenSize,
                                 ReadResult &result) const
{
    auto *rect = new KAVRect(320, 32);
    rect->setParaString(object.value(kPara).toString());
    rect->bkPara = transformBackground(*m_resource, rect->bkPara, result.leftOut);
    rect->lacePara = transformBorder(*m_resource, rect->lacePara, result.leftOut);
    // "0" means no texture, and any other text must be a valid position. Otherwise it becomes "0"
    // and, unless it was empty, is noted as "XC-" followed by its text.
    if (rect->xczPara != QLatin1String("0") && !isTexturePosition(*m_resource, rect->xczPara)) {
        if (!rect->xczPara.isEmpty())
            noteLeftOut(result.leftOut, QStringLiteral("XC-") + rect->xczPara);
        rect->xczPara = QStringLiteral("0");
    }
    // Geometry is repaired before the type is checked, so unknown areas are repaired too.
    repairGeometry(rect, screenSize);

    const int type = rect->type();
    // Negative codes are as unknown as codes of later versions.
    if (type > kLastType || type < 0) {
        // An unknown area keeps its place as a caption holding the translated "UnknowRect" text,
        // and its stored items are not read.
        rect->setType(kTypeCaption);
        auto *item = new KAVInfo(KAVInfo::Caption, m_languageIndex, rect);
        item->setContent(QCoreApplication::translate("LEDManager", "UnknowRect"));
        rect->infos.append(item);
        result.unknownArea = true;
        return rect;
    }
    if (type == kTypeOldSensor)
        rect->setType(kTypeSensor);

    const QJsonArray infos = object.value(kInfo).toArray();
    for (const QJsonValue &iv : infos) {
        const QString para = iv.toObject().value(kPara).toString();
        // An item of a kind this version lacks is read as a new caption: said as an area is.
        const int itemType = para.left(para.indexOf(KAVPublicTools::fieldSeparator())).toInt();
        // A type prefix that does not parse reads as 0, and a text without a separator is read
        // whole, so neither of those is flagged.
        if (itemType < 0 || itemType >= KAVInfo::typeCount)
            result.unknownArea = true;
        auto *item = new KAVInfo(KAVInfo::Caption, m_languageIndex, rect);
        item->setParaString(para, true);
        rect->infos.append(item);
    }
    // The minimum size is worked out from the screen height and the area as it now stands.
    applyMinimumSize(rect, screenSize.height());
    return rect;
}

void KAVScreenJson::applyMinimumSize(KAVRect *rect, int screenHeight) const
{
    // Only clock-like areas with at least one item get a minimum size; the others keep theirs.
    if (!KAVAreaLayout::isClockLike(rect->type()) || rect->infos.isEmpty())
        return;
    KAVInfo *first = rect->infos.first();
    const int lh = KAVLace::height(rect->lacePara, m_resource);
    const QSize content = m_measure(first, rect->geometry.size(), lh, screenHeight);
    // The minimum is the content plus the border on each side: content of 8x14 with a border of 2
    // gives 12x18.
    rect->minSize = QSize(content.width() + 2 * lh, content.height() + 2 * lh);
    // A sensor whose first item has sensor type 2, and whose class list has "1" at position 6,
    // takes a width of 16 instead.
    if (rect->type() == kTypeSensor && first->sensorType() == 2) {
        const QStringList classes = first->sensorClassList();
        if (classes.size() > 6 && classes.at(6) == QLatin1String("1"))
            rect->minSize.setWidth(16);
    }
}
