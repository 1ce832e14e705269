#pragma once

#include <QFont>
#include <QString>
#include <QTextDocument>

#include "model/KAVRichTextBudget.h"

// A rich-text document that loads nothing: every image, style sheet or background an HTML
// text names reads as missing. Rich text comes from projects, controllers and the cloud, and
// a plain document would open whatever path or address it names (a device, a pipe, a huge
// file, a remote server). An image it names is simply not drawn.
class KAVRichTextDocument : public QTextDocument
{
    Q_OBJECT
public:
    explicit KAVRichTextDocument(QObject *parent = nullptr);

    // setHtml, then every image and background image the text names taken out before
    // anything is laid out: the layout would open an image's name as a file on its own.
    // A text beyond KAVRichTextBudget, as a text (then it is not read at all) or as the
    // document read from it laid out on pages pageWidth wide and pageHeight high (0: one
    // page as tall as the text), leaves the document empty; the result is false and
    // verdict() says why.
    bool setHtmlWithoutResources(const QString &html, int pageWidth, int pageHeight);
    // What the budget said of the last text set.
    KAVRichTextBudget::Verdict verdict() const { return m_verdict; }

    // html with every outside resource taken out (images removed, background images
    // dropped), for documents that would load them, such as the editor's text area.
    // defaultFont is that document's default font, so the text looks as it would there;
    // pageWidth the width its lines wrap at (0 or less: not known).
    // Empty for a text beyond KAVRichTextBudget on one tall page; verdict, when given,
    // says why.
    static QString withoutResources(const QString &html, const QFont &defaultFont,
                                    KAVRichTextBudget::Verdict *verdict = nullptr, int pageWidth = 0);

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    KAVRichTextBudget::Verdict m_verdict = KAVRichTextBudget::Verdict::Fits;
};
