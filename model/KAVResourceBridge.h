#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class KAVInfo;
class KAVRect;
class KAVResource;
class KAVScreen;

// What the pickers and property panels ask of the resource catalogue: category keys,
// image addresses for QML, background and border texts in the current grammar, and the
// picture items of an area made from a chosen selection. Knows nothing of QML; the
// catalogue is held, never owned.
class KAVResourceBridge
{
public:
    explicit KAVResourceBridge(const KAVResource *resource);

    // A picker page shows at most this many images at once.
    static constexpr int kPartSize = 29;

    int backgroundTypeIndex(const QString &type) const;
    // Type key of the category at that position; empty outside the categories.
    QString backgroundType(int index) const;
    // Keys of the selectable background categories, paired by position with the
    // catalogue's display names.
    QStringList resourceTypesReal() const;
    // QML addresses of every item of a category (of all categories for an empty type).
    QStringList resourceImages(const QString &type) const;
    // At most 29 addresses, the selected items past the first 29 first, then one more
    // element: the items' positions joined by ",".
    QStringList resourceImagesPart(const QString &para, const QString &type) const;
    // QML address of the first item a reference names; empty when it names none.
    QString firstResImagePath(const QString &para) const;
    // QML addresses of all items a reference names, joined by ",".
    QString transResImageToQml(const QString &para) const;
    QString transformBKPara(const QString &para) const;
    QString transformLacePara(const QString &para) const;

    // "type-index": the one item the operator asked to remove. False for any other text.
    static bool parseRemoval(const QString &para, QString *type, int *index);
    // True when a background, border, texture or picture item of any of the screens
    // names that catalogue item.
    static bool isUsed(const QList<KAVScreen *> &screens, const QString &type, int index);

    // Gives a picture area one item per reference of refs (joined by separator), in
    // order: extra items are deleted, missing ones appended. *current becomes the last
    // appended item, or stays when it survived, else the area's first item. Returns the
    // position of *current in the area.
    static int applyPictureReferences(KAVRect *area, const QString &refs, const QString &separator,
                                      int languageIndex, KAVInfo **current);

private:
    const KAVResource *m_resource;
};
