#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QObject;

// What a sheet item needs of its table: the table document it stores and reads back. The
// table (its editing model and painter) lives above the model and registers the maker of
// its tables here, so an item never names it.
class KAVSheetTable
{
public:
    virtual ~KAVSheetTable() = default;

    // The largest table document read from a packed sheet field, in bytes.
    static constexpr int maxDocumentBytes = 64 * 1024 * 1024;

    // Moves on every change of what the document holds.
    virtual quint64 changeCount() const = 0;
    // A table without rows and columns stores as the empty text.
    virtual bool hasCells() const = 0;
    // The operator's text when the last document read was cut to the table's limits;
    // empty when it was read whole.
    virtual QString cutNote() const = 0;
    virtual QByteArray documentData() const = 0;
    virtual void setDocumentData(const QString &data) = 0;

    // Tables are QObjects owned by their item.
    using Maker = std::function<KAVSheetTable *(QObject *parent)>;
    // A new table from the registered maker; null while none is registered.
    static KAVSheetTable *make(QObject *parent);
    static void setMaker(Maker maker);
};
