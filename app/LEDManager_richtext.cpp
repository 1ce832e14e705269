#include "app/LEDManager.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

#include "model/KAVInfo.h"
#include "model/KAVPaths.h"
#include "model/KAVRandom.h"
#include "model/KAVRichTextBudget.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"
#include "render/KAVRichTextDocument.h"
#include "render/LEDImageDrawer.h"

namespace {

// A preview stops at this many pixels in all (64 MiB), so a wide area or a long text
// cannot ask for an image of hundreds of megabytes.
constexpr qint64 kPreviewPixels = 16 * 1024 * 1024;
constexpr int kPageHeightTall = 65534;

} // namespace

QString LEDManager::printRichText(QString text)
{
    if (!m_curRect)
        return QString();
    const auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return QString();

    const int width = m_curRect->geometry.width();
    if (width <= 0)
        return QString();
    const bool tall = m_curInfo && (m_curInfo->showStyle() == 17 || m_curInfo->showStyle() == 18);

    const QString html = QString::fromUtf8(decoded.decoded);
    const int pageHeight = tall ? 0 : m_curRect->geometry.height();
    KAVRichTextDocument doc;
    doc.setDocumentMargin(0);
    if (!doc.setHtmlWithoutResources(html, width, pageHeight)) {
        const int program = m_curScreen && m_curProgram ? int(m_curScreen->programs.indexOf(m_curProgram)) : 0;
        showMsg(KAVRichTextBudget::message(doc.verdict(), m_projectName, program, m_curRect->geometry.topLeft()));
        return QString();
    }
    // LED pixels are on or off: no font in the preview is smoothed.
    QTextCursor all(&doc);
    all.select(QTextCursor::Document);
    QTextCharFormat crisp;
    crisp.setFontStyleStrategy(QFont::NoAntialias);
    all.mergeCharFormat(crisp);

    // A page 65534 high would make the text report every page that high: the scrolling
    // effects take the text's own height; the others whole pages of the area's height.
    qint64 height = 0;
    if (tall) {
        doc.setTextWidth(width);
        height = qint64(std::ceil(doc.size().height()));
    } else {
        const int page = m_curRect->geometry.height();
        if (page <= 0)
            return QString();
        doc.setPageSize(QSizeF(width, page));
        height = qint64(doc.pageCount()) * page;
    }
    height = std::min<qint64>(height, std::min<qint64>(kPageHeightTall, kPreviewPixels / width));
    if (height <= 0)
        return QString();

    QImage image(width, int(height), QImage::Format_ARGB32);
    if (image.isNull())
        return QString();
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setRenderHint(QPainter::Antialiasing, false);
        LEDImageDrawer::paintRichText(&painter, &doc, QRectF(0, 0, width, height),
                                      QColor(m_curInfo ? m_curInfo->color() : QStringLiteral("#ff0000")));
    }
    const QString path = KAVPaths::appFile(QStringLiteral("rtPreview")
                                           + QString::number(KAVRandom::next() % 34)
                                           + QStringLiteral(".png"));
    if (!image.save(path, "PNG"))
        return QString();
    return path;
}
