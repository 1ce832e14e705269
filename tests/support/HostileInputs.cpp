/*
 * Builds hostile test inputs on demand: a long word, one-area screens assembled from the render
 * fixtures, a preview id for such a screen, and a stream of rpac headers whose data sums never
 * match. The screen builder relies on the fixtures parenting program, area and item to the screen,
 * so the caller deletes only the screen.
 */
#include "support/HostileInputs.h"

#include <QList>

#include "model/KAVPublicTools.h"
#include "model/KAVScreenHandles.h"
#include "support/RenderFixtures.h"

namespace hostileinputs {

QString longWord(int letters)
{
    return QString(letters, QLatin1Char('x'));
}

QString storedRichText(const QString &html)
{
    // Base64 output is ASCII, so reading it back as Latin-1 loses nothing; for example "ab"
    // becomes "YWI=", with the padding kept.
    return QString::fromLatin1(html.toUtf8().toBase64(QByteArray::Base64UrlEncoding));
}

KAVScreen *screenWithArea(const QSize &screenSize, int type, const QRect &areaRect)
{
    KAVScreen *screen = renderfixtures::screen(screenSize.width(), screenSize.height());
    KAVRect *area = renderfixtures::area(renderfixtures::program(screen), type, areaRect,
                                         QStringLiteral("0-0-0"), QStringLiteral("0"),
                                         QStringLiteral("0-0-0"));
    KAVInfo *item = renderfixtures::item(type);
    // Only these three types get content here; every other type keeps the item's defaults.
    if (type == KAVInfo::RichText)
        item->setContent(storedRichText(QStringLiteral("<p>Hostile</p>")));
    else if (type == KAVInfo::Caption || type == KAVInfo::Animation)
        item->setContent(QStringLiteral("Hostile"));
    renderfixtures::add(area, item);
    return screen;
}

QString previewId(KAVScreen *screen)
{
    return QString::number(KAVScreenHandles::handleOf(screen))
           + QStringLiteral("-K)SP(V-0-K)SP(V-0-K)SP(V-0-K)SP(V-1");
}

QByteArray falseStartStream(int bytes, const QByteArray &tail)
{
    // Built from the end: each header declares everything after it, with its sum one off.
    QList<QByteArray> headers;
    quint32 length = quint32(tail.size());
    quint32 sum = KAVPublicTools::byteSum(tail);
    int size = tail.size();
    // The loop stops at the first size of at least bytes, so the stream may pass bytes by less
    // than one header; when bytes is no larger than the tail, the result is the tail alone.
    while (size < bytes) {
        const QByteArray h =
            KAVPublicTools::rpacHeaderFor(length, sum + 1, QByteArray(), QByteArray(), 0, 4);
        headers.prepend(h);
        length += quint32(h.size());
        sum += KAVPublicTools::byteSum(h);
        size += h.size();
    }
    QByteArray stream;
    stream.reserve(size);
    for (const QByteArray &h : qAsConst(headers))
        stream += h;
    return stream + tail;
}

} // namespace hostileinputs
