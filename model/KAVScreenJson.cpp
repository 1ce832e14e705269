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

constexpr int kTypeCaption = 0;
constexpr int kTypeOldSensor = 10;
constexpr int kTypeSensor = 11;
constexpr int kLastType = 11;
// The screen's size lives in two bytes; nothing on a screen lies beyond.
constexpr int kMaxCoordinate = 65535;

QJsonObject writeScreen(const KAVScreen *screen, const bool *showClientByGroup)
{
    QJsonObject s;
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
    if (width < 1 || width > kMaxCoordinate)
        width = qMax(1, screenSize.width() - left);
    if (height < 1 || height > kMaxCoordinate)
        height = qMax(1, screenSize.height() - top);
    rect->geometry = QRect(left, top, width, height);
}

// A texture reference is the 1-based position of an item of the "XC" category.
bool isTexturePosition(const KAVResource &resource, const QString &para)
{
    if (para.isEmpty() || para.size() > 9)
        return false;
    for (const QChar c : para) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    const int position = para.toInt();
    for (const ResourceCategory &c : resource.categories()) {
        if (c.type == QLatin1String("XC"))
            return position >= 1 && position <= c.items.size();
    }
    return false;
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
    return QSize(8, 14);
}

QJsonObject KAVScreenJson::writeScreenJson(const KAVScreen *screen, bool showClientByGroup)
{
    return writeScreen(screen, &showClientByGroup);
}

QJsonObject KAVScreenJson::screenToJson(const KAVScreen *screen)
{
    return writeScreen(screen, nullptr);
}

QByteArray KAVScreenJson::toIndentedJson(const QJsonObject &document)
{
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

quint32 KAVScreenJson::checksum(const QJsonObject &document)
{
    return byteSum(toIndentedJson(document));
}

void KAVScreenJson::addChecksum(QJsonObject &document)
{
    document.remove(kChecksums);
    const quint32 sum = checksum(document);
    document.insert(kChecksums, static_cast<qint32>(sum));
}

QByteArray KAVScreenJson::checksummedJson(QJsonObject document)
{
    // Written with a checksum of 0: the sum of the rest is the text's sum less the bytes
    // that entry adds (its line and one comma, wherever the key sorts), and the 0 is then
    // replaced by it.
    document.insert(kChecksums, 0);
    QByteArray text = toIndentedJson(document);
    const QByteArray line = "\n    \"" + kChecksums.toUtf8() + "\": 0";
    const int at = text.indexOf(line);
    if (at < 0) { // not a form this writer makes: written the long way
        addChecksum(document);
        return toIndentedJson(document);
    }
    quint32 sum = byteSum(text) - byteSum(line);
    if (document.size() > 1)
        sum -= static_cast<unsigned char>(',');
    text.replace(at + line.size() - 1, 1, QByteArray::number(static_cast<qint32>(sum)));
    return text;
}

KAVScreenJson::KAVScreenJson(KAVSettings *settings, KAVResource *resource)
    : m_settings(settings),
      m_resource(resource ? resource : KAVResource::instance()),
      m_measure(&KAVScreenJson::defaultContentSize)
{
}

void KAVScreenJson::setContentMeasure(ContentMeasure measure)
{
    m_measure = measure ? std::move(measure) : ContentMeasure(&KAVScreenJson::defaultContentSize);
}

QString KAVScreenJson::failureFile() const
{
    return m_failureFile.isEmpty() ? KAVPaths::appFile(QStringLiteral("ReadScreenFailed"))
                                   : m_failureFile;
}

void KAVScreenJson::writeFailureFile(const QJsonObject &document) const
{
    QSaveFile file(failureFile());
    if (file.open(QIODevice::WriteOnly)) {
        file.write(toIndentedJson(document));
        file.commit();
    }
}

KAVScreenJson::ReadResult KAVScreenJson::readScreenJson(QJsonObject document) const
{
    ReadResult result;
    if (!document.contains(kScreen))
        return result;

    if (document.contains(kChecksums)) {
        const QJsonValue stored = document.take(kChecksums);
        result.storedChecksum = stored.isDouble() ? stored.toInt() : 0;
        result.computedChecksum = checksum(document);
        if (static_cast<quint32>(result.storedChecksum) != result.computedChecksum) {
            document.insert(kChecksums, QStringLiteral("%1-%2")
                                            .arg(result.storedChecksum)
                                            .arg(result.computedChecksum));
            writeFailureFile(document);
            result.status = ChecksumMismatch;
            return result;
        }
    }

    const QJsonObject s = document.value(kScreen).toObject();
    auto screen = std::make_unique<KAVScreen>(m_settings, 1, false, -1, 320, 32);
    screen->setParaString(s.value(kPara).toString());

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

    const QSize screenSize(screen->width(), screen->height());
    const QJsonArray programs = s.value(kProgram).toArray();
    for (const QJsonValue &pv : programs) {
        const QJsonObject p = pv.toObject();
        auto *program = new KAVProgram(screen.get());
        program->setParaString(p.value(kPara).toString());
        program->bkPara = KAVParaTransform::transformBKPara(*m_resource, program->bkPara);
        program->lacePara = KAVParaTransform::transformLacePara(*m_resource, program->lacePara);
        if (p.contains(kLayoutIndex))
            program->LayoutIndex = p.value(kLayoutIndex).toInt();
        if (p.contains(kSelected))
            program->Selected = p.value(kSelected).toBool();
        const QJsonArray rects = p.value(kRect).toArray();
        for (const QJsonValue &rv : rects) {
            if (program->rectCount() >= KAVProgram::kMaxRects)
                break; // areas past the eighth are dropped
            KAVRect *rect = readRect(rv.toObject(), screenSize, &result.unknownArea);
            if (program->addRect(rect) < 0)
                delete rect;
        }
        screen->programs.append(program);
    }

    result.screen = std::move(screen);
    result.status = Ok;
    return result;
}

KAVRect *KAVScreenJson::readRect(const QJsonObject &object, const QSize &screenSize,
                                 bool *unknownArea) const
{
    auto *rect = new KAVRect(320, 32);
    rect->setParaString(object.value(kPara).toString());
    rect->bkPara = KAVParaTransform::transformBKPara(*m_resource, rect->bkPara);
    rect->lacePara = KAVParaTransform::transformLacePara(*m_resource, rect->lacePara);
    if (rect->xczPara != QLatin1String("0") && !isTexturePosition(*m_resource, rect->xczPara))
        rect->xczPara = QStringLiteral("0");
    repairGeometry(rect, screenSize);

    const int type = rect->type();
    // Negative codes are as unknown as codes of later versions.
    if (type > kLastType || type < 0) {
        rect->setType(kTypeCaption);
        auto *item = new KAVInfo(KAVInfo::Caption, m_languageIndex, rect);
        item->setContent(QCoreApplication::translate("LEDManager", "UnknowRect"));
        rect->infos.append(item);
        *unknownArea = true;
        return rect;
    }
    if (type == kTypeOldSensor)
        rect->setType(kTypeSensor);

    const QJsonArray infos = object.value(kInfo).toArray();
    for (const QJsonValue &iv : infos) {
        auto *item = new KAVInfo(KAVInfo::Caption, m_languageIndex, rect);
        item->setParaString(iv.toObject().value(kPara).toString(), true);
        rect->infos.append(item);
    }
    applyMinimumSize(rect, screenSize.height());
    return rect;
}

void KAVScreenJson::applyMinimumSize(KAVRect *rect, int screenHeight) const
{
    if (!KAVAreaLayout::isClockLike(rect->type()) || rect->infos.isEmpty())
        return;
    KAVInfo *first = rect->infos.first();
    const int lh = KAVLace::height(rect->lacePara, m_resource);
    const QSize content = m_measure(first, rect->geometry.size(), lh, screenHeight);
    rect->minSize = QSize(content.width() + 2 * lh, content.height() + 2 * lh);
    if (rect->type() == kTypeSensor && first->sensorType() == 2) {
        const QStringList classes = first->sensorClassList();
        if (classes.size() > 6 && classes.at(6) == QLatin1String("1"))
            rect->minSize.setWidth(16);
    }
}
