/*
 * Answers the pickers' and property panels' questions about images by passing them to the
 * KAVResource catalogue and by taking apart reference texts of the form "type-items-…", whose
 * second field lists item positions joined by ",". The static helpers work on the screen model
 * instead. parseRemoval reads a removal request. isUsed walks screens, then programs, then areas,
 * then picture items, looking for any reference to an item. applyPictureReferences rebuilds an
 * area's picture items from a joined list of references.
 */
#include "model/KAVResourceBridge.h"

#include "model/KAVInfo.h"
#include "model/KAVParaTransform.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVResource.h"
#include "model/KAVScreen.h"

namespace {

const QChar kDash = QLatin1Char('-');
const QChar kComma = QLatin1Char(',');

// True when the "-"-joined reference is of that category and its item list names index.
bool namesItem(const QString &para, const QString &type, int index)
{
    // Splits "type-items-…" and compares each item position with index. For example, "XC-3,12"
    // with type "XC" and index 12 matches on the piece "12".
    const QStringList fields = para.split(kDash);
    if (fields.size() < 2 || fields.at(0) != type)
        return false;
    for (const QString &piece : fields.at(1).split(kComma)) {
        bool ok = false;
        // toInt returns 0 when it fails, so ok stops a piece that is not a number from matching
        // index 0.
        if (piece.toInt(&ok) == index && ok)
            return true;
    }
    return false;
}

bool areaUses(const KAVRect *area, const QString &type, int index)
{
    if (namesItem(area->bkPara, type, index) || namesItem(area->lacePara, type, index))
        return true;
    // A texture is named by its position counted from 1.
    if (type == QLatin1String("XC") && area->xczPara == QString::number(index + 1))
        return true;
    for (const KAVInfo *item : area->infos) {
        if (item->type() == KAVInfo::Picture && namesItem(item->content(), type, index))
            return true;
    }
    return false;
}

} // namespace

KAVResourceBridge::KAVResourceBridge(const KAVResource *resource) : m_resource(resource) {}

int KAVResourceBridge::backgroundTypeIndex(const QString &type) const
{
    return m_resource->backgroundTypeIndex(type);
}

QString KAVResourceBridge::backgroundType(int index) const
{
    // value() gives an empty category for a position outside the list, so the type comes back
    // empty.
    return m_resource->categories().value(index).type;
}

QStringList KAVResourceBridge::resourceTypesReal() const
{
    QStringList types;
    for (const ResourceCategory &c : m_resource->categories()) {
        if (c.type != QLatin1String("XC") && c.type != QLatin1String("lace"))
            types << c.type;
    }
    return types;
}

QStringList KAVResourceBridge::resourceImages(const QString &type) const
{
    return m_resource->resourceImages(type, KAVResource::QmlAddress);
}

QStringList KAVResourceBridge::resourceImagesPart(const QString &para, const QString &type) const
{
    // Holds the first page: up to kPartSize addresses, with idx holding their positions 0, 1, … in
    // the same order.
    QStringList all = m_resource->resourceImages(type, KAVResource::QmlAddress).mid(0, kPartSize);
    QStringList idx;
    for (int i = 0; i < all.size(); ++i)
        idx << QString::number(i);

    if (para != QLatin1String("0-0-0")) {
        // Selected items beyond the first page come first, so the picker shows them.
        QStringList beyond;
        // Only selected positions past the first page are moved to the front. For example, with
        // para "A-3,40,31" the list beyond is ["40","31"], while 3 is already shown.
        for (const QString &piece : para.section(kDash, 1, 1).split(kComma)) {
            const int value = piece.toInt();
            if (value >= kPartSize)
                beyond << QString::number(value);
        }
        if (!beyond.isEmpty()) {
            const QStringList paths = m_resource->resourcePaths(type, KAVResource::QmlAddress,
                                                                beyond.join(kComma))
                                          .split(kComma);
            // Prepends in reverse so the selection keeps its order: the page becomes 40, 31, 0, 1,
            // …, and the last two first-page items fall off when the list is cut back to
            // kPartSize.
            for (int i = beyond.size() - 1; i >= 0; --i) {
                all.prepend(paths.value(i));
                idx.prepend(beyond.at(i));
            }
            all = all.mid(0, kPartSize);
            idx = idx.mid(0, kPartSize);
        }
    }
    // The positions go last, as one joined element, so that the caller can map each address back
    // to its item.
    all << idx.join(kComma);
    return all;
}

QString KAVResourceBridge::firstResImagePath(const QString &para) const
{
    // "0-0-0", and a border that is off.
    if (para.startsWith(QLatin1Char('0')))
        return QString();
    const QStringList fields = para.split(kDash);
    // At least three fields are needed, so "A-3" names nothing here.
    if (fields.size() <= 2)
        return QString();
    return m_resource->resourcePaths(fields.at(0), KAVResource::QmlAddress, fields.at(1))
        .section(kComma, 0, 0);
}

QString KAVResourceBridge::transResImageToQml(const QString &para) const
{
    if (para == QLatin1String("0-0-0"))
        return QString();
    const QStringList fields = para.split(kDash);
    if (fields.size() < 3)
        return QString();
    return m_resource->resourcePaths(fields.at(0), KAVResource::QmlAddress, fields.at(1));
}

QString KAVResourceBridge::transformBKPara(const QString &para) const
{
    return KAVParaTransform::transformBKPara(*m_resource, para);
}

QString KAVResourceBridge::transformLacePara(const QString &para) const
{
    return KAVParaTransform::transformLacePara(*m_resource, para);
}

bool KAVResourceBridge::parseRemoval(const QString &para, QString *type, int *index)
{
    // Accepts exactly "type-number". For example, "A-3" gives type A and index 3, while "A-3-0"
    // and "-3" are refused and the outputs are left untouched.
    const QStringList fields = para.split(kDash);
    if (fields.size() != 2)
        return false;
    bool ok = false;
    const int value = fields.at(1).toInt(&ok);
    if (!ok || fields.at(0).isEmpty())
        return false;
    *type = fields.at(0);
    *index = value;
    return true;
}

bool KAVResourceBridge::isUsed(const QList<KAVScreen *> &screens, const QString &type, int index)
{
    // Null screens and null areas are skipped. Each program's own background and border are
    // checked before its areas.
    for (const KAVScreen *screen : screens) {
        if (!screen)
            continue;
        for (const KAVProgram *program : screen->programs) {
            if (namesItem(program->bkPara, type, index) || namesItem(program->lacePara, type, index))
                return true;
            for (const KAVRect *area : program->rects) {
                if (area && areaUses(area, type, index))
                    return true;
            }
        }
    }
    return false;
}

int KAVResourceBridge::applyPictureReferences(KAVRect *area, const QString &refs,
                                              const QString &separator, int languageIndex,
                                              KAVInfo **current)
{
    // Splitting an empty refs still yields one empty part, so after this the area always holds at
    // least one item and first() below is valid.
    const QStringList parts = refs.split(separator);
    QList<KAVInfo *> dropped;
    // Items to drop leave the list now but are deleted only after *current has been moved off
    // them.
    while (area->infos.size() > parts.size())
        dropped << area->infos.takeLast();
    KAVInfo *appended = nullptr;
    for (int i = 0; i < parts.size(); ++i) {
        if (i < area->infos.size()) {
            area->infos.at(i)->setContent(parts.at(i));
            continue;
        }
        auto *item = new KAVInfo(KAVInfo::Picture, languageIndex, area);
        item->setContent(parts.at(i));
        area->infos.append(item);
        appended = item;
    }
    // For example, with 2 items and 4 references, two items are appended and *current becomes the
    // fourth, at position 3. With 3 items, 2 references and *current on the third, *current moves
    // to the first, at position 0.
    if (appended)
        *current = appended;
    int position = area->infos.indexOf(*current);
    if (position < 0) {
        // The current item was one of those dropped (never left dangling).
        *current = area->infos.first();
        position = 0;
    }
    qDeleteAll(dropped);
    return position;
}
