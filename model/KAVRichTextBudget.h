#pragma once

#include <QString>
#include <QtGlobal>

// What laying out a rich text would cost, read from its HTML text alone, before any
// document is made of it. Tables nested in table cells make the text layout repeat its
// work for every level (twelve levels take seconds, twenty-five never end, thousands
// overflow the stack), and a deep nesting of any element slows the HTML reader down by the
// square of its depth; rich texts come from projects, controllers and the cloud, and the
// preview draws them on the window's thread. A text beyond these bounds is not drawn.
class KAVRichTextBudget
{
public:
    // Tables inside table cells, counted from the outermost table.
    static constexpr int kMaxTableDepth = 8;
    // Elements inside elements, of any kind.
    static constexpr int kMaxNesting = 128;
    // The layout's work in units of about one table cell's (some 50 microseconds here):
    // a cell weighs more the deeper its table sits, eight elements or 256 characters of
    // text weigh one.
    static constexpr int kMaxWork = 4096;
    // Pages lower than this break the rows of nested tables again and again.
    static constexpr int kLowPage = 48;

    enum class Verdict { Fits, TablesTooDeep, NestedTooDeep, TooMuchWork };

    // pageHeight: the height of the pages the text is laid out on; 0 or less for one page
    // as tall as the text.
    static Verdict check(const QString &html, int pageHeight);
    static bool fits(const QString &html, int pageHeight) { return check(html, pageHeight) == Verdict::Fits; }

    // The operator's text for a refusal, in the current language; empty for Fits.
    static QString message(Verdict verdict);
};
