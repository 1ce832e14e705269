#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

#include "model/KAVPublicTools.h"

class KAVInfo;

// One rectangular area of a program: where it lies on the screen, what kind of content
// it shows, its border and background, and its content items (owned).
class KAVRect : public QObject
{
    Q_OBJECT
public:
    KAVRect(int width, int height, QObject *parent = nullptr);
    ~KAVRect() override;

    QRect geometry;
    QString lacePara;
    QString bkPara;
    QString xczPara;
    QList<KAVInfo *> infos;
    QSize minSize{8, 14};

    // A number that names this area for its whole life and is never given to another area of
    // the process, even one made later at the same address. It is not saved with the project.
    quint64 serial() const { return m_serial; }

    int type() const { return m_type; }
    void setType(int type) { m_type = type; }

    void clearInfos();
    // type H left,top,width,height H lace H background H XCZ parameter
    QString paraString() const;
    void setParaString(const QString &text);
    void copyFrom(const KAVRect &other);

private:
    const quint64 m_serial;
    int m_type = 0;
};
