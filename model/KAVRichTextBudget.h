#pragma once

#include <QPoint>
#include <QString>
#include <QtGlobal>

class QTextDocument;

// What showing a rich text would cost, in two steps. Rich texts come from projects,
// controllers and the cloud, and the preview draws them on the window's thread.
//
// Before the HTML reader builds a document: what the reader itself would do, read from
// the text. It takes time that grows with the square of how deep elements nest, and it
// makes every place of a table's grid a cell of its own, so that a few hundred bytes can
// ask for a million cells.
//
// Once it has built one: what laying that document out would cost, measured on the
// document itself, where no way of writing the HTML can hide a table. The layout repeats
// the work of a table cell's content for every table around it (some five times a level
// on pages of an area's height, where rows of nested tables are broken again and again),
// and lays a run of text without a place to break a line out with the square of its
// length.
//
// A text beyond either is not laid out.
class KAVRichTextBudget
{
public:
    // Tables inside table cells, counted from the outermost table.
    static constexpr int kMaxTableDepth = 8;
    // Elements inside elements, of any kind, as the text nests them.
    static constexpr int kMaxNesting = 128;
    // The HTML reader's work in units of about 30 nanoseconds here (see readable()).
    static constexpr qint64 kMaxReading = 8 * 1024 * 1024;
    // The layout's work in units of about 50 microseconds here: see measure().
    static constexpr int kMaxWork = 4096;
    // Texts longer than this (characters) are not read at all.
    static constexpr int kMaxLength = 2 * 1024 * 1024;

    enum class Verdict { Fits, TablesTooDeep, NestedTooDeep, TooMuchWork };

    // What the HTML reader would do with the text.
    static Verdict readable(const QString &html);
    // What laying out the document would cost on pages pageHeight high (0 or less: one
    // page as tall as the text).
    static Verdict measure(const QTextDocument &document, int pageHeight);
    // Both, on a document that loads nothing the text names.
    static Verdict check(const QString &html, int pageHeight);
    static bool fits(const QString &html, int pageHeight) { return check(html, pageHeight) == Verdict::Fits; }

    // The operator's text for a refusal, in the current language; empty for Fits.
    static QString message(Verdict verdict);
    // The same, naming the area at `area` (its left and top on the screen) of program
    // `program` (counted from 0, as the window counts programs) in project `project`.
    static QString message(Verdict verdict, const QString &project, int program, const QPoint &area);
};
