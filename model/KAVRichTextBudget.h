#pragma once

#include <QPoint>
#include <QString>
#include <QtGlobal>

class QTextDocument;

// What showing a rich text would cost, in two steps, each in time that grows with the text
// alone. Rich texts come from projects, controllers and the cloud, and the preview draws
// them on the window's thread.
//
// Before the HTML reader builds a document: what the reader itself would do, read from the
// text. Most of its work grows with the text, but some grows with the square of a count:
// the items of one list, the images of one paragraph, elements named apart (an "id" or an
// anchor's name, a list of font families, a table's column widths, whose formats the reader
// cannot tell apart quickly), and the rules of its style sheets met by each element. It
// makes every place of a table's grid a cell of its own, so that a few hundred bytes can ask
// for a million cells.
//
// Once it has built one: what laying that document out would cost, measured on the
// document itself, where no way of writing the HTML can hide a table. A table lays the
// content of its cells out twice (once for the widths of its columns); on pages, a table
// taller than a page lays its rows out again where a page breaks them, and again and again
// where its lines cannot fit a page at all. A line laid out in a run of text without a place
// to break it looks through the rest of the run, so that the run costs its length times its
// lines, and each change of format inside it far more than a character. Every font the text
// asks for is looked up and loaded once.
//
// Work is counted in units of what reading and laying out one character of ordinary text
// (paragraphs of words) costs, about a third of a microsecond here. A text may cost a few
// times what an ordinary text of its length costs, counted as at least kLeastLength long,
// and never more than kMaxWork; a text beyond that is not laid out.
class KAVRichTextBudget
{
public:
    // Tables inside table cells, counted from the outermost table.
    static constexpr int kMaxTableDepth = 8;
    // Elements inside elements, of any kind, as the text nests them.
    static constexpr int kMaxNesting = 128;
    // Texts longer than this (characters) are not read at all.
    static constexpr int kMaxLength = 2 * 1024 * 1024;
    // The work a text may cost for each character of its length, reading and laying out each,
    // counted as at least kLeastLength characters, and at most kMaxWork (about half a second).
    static constexpr qint64 kWorkPerCharacter = 8;
    static constexpr qint64 kLeastLength = 96 * 1024;
    static constexpr qint64 kMaxWork = 1600 * 1000;
    // Lines of the height of a page are laid out on when no page height is known.
    static constexpr int kTallPage = 65534;

    enum class Verdict { Fits, TablesTooDeep, NestedTooDeep, TooMuchWork };

    // The work a text of that many characters may cost in each step.
    static qint64 allowedWork(qint64 textLength);

    // What the HTML reader would do with the text; `work`, when given, is what reading it
    // costs (as far as it was counted, for a text refused on the way).
    static Verdict readable(const QString &html, qint64 *work = nullptr);
    // What laying out the document would cost on pages pageWidth wide (0 or less: a width
    // narrow areas have) and pageHeight high (0 or less: no pages, one as tall as the text),
    // for a text textLength characters long; `work`, when given, is that cost. Where tables
    // might be broken by the pages again and again, the document is laid out on one tall
    // page first to see which are taller than a page (its page size is left as it was).
    static Verdict measure(QTextDocument &document, int pageWidth, int pageHeight, qint64 textLength,
                           qint64 *work = nullptr);
    // Both, on a document that loads nothing the text names and holds no image (images are
    // never drawn).
    static Verdict check(const QString &html, int pageWidth, int pageHeight);
    static bool fits(const QString &html, int pageWidth, int pageHeight)
    {
        return check(html, pageWidth, pageHeight) == Verdict::Fits;
    }

    // Every image of the document taken out, in one edit: what a text names is never loaded,
    // and the layout would open an image's name as a file on its own.
    static void removeImages(QTextDocument *document);

    // The operator's text for a refusal, in the current language; empty for Fits.
    static QString message(Verdict verdict);
    // The same, naming the area at `area` (its left and top on the screen) of program
    // `program` (counted from 0, as the window counts programs) in project `project`.
    static QString message(Verdict verdict, const QString &project, int program, const QPoint &area);
};
