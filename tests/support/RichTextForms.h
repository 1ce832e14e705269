#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include "model/KAVRichTextBudget.h"

// Rich texts of every form whose reading or layout costs more than its length, made to a
// count, with ordinary ones to compare them with; and the time Qt takes to read and lay one
// out as the drawer does. Shared by the test that holds the rich-text check against measured
// layout and the benchmark that times the documents a user met.

namespace richtextforms {

// The names of the forms, each made by form(name, count).
QStringList names();
// A text of that form with count parts (items, images, cells, levels, characters...); texts
// of another variant ask for other fonts where the form is one of fonts (a font is loaded
// once, and a text asking for it again costs far less).
QString form(const QString &name, int count, int variant = 0);

// About `characters` characters of ordinary text: paragraphs of 20 to 120 words.
QString ordinaryText(int characters);

// The program's own font, as its start sets it: rich text without a font of its own is laid
// out in it.
void useProgramFont();

// Nanoseconds Qt takes to read html and lay it out as the drawer does: images taken out,
// nothing smoothed, on pages of page (a height of 0: pages as tall as a text may be).
// reading, when given, is the part the reader took.
qint64 readAndLayout(const QString &html, const QSize &page, qint64 *reading = nullptr);

// A text of a form (see form()) held against Qt's own reading and layout, both measured in
// the same run, each time a variant the check has not seen: what the check says of it on
// pages of page (a height of 0: pages as tall as a text may be), how long
// the check took, how long Qt took to read and lay it out, and how long an ordinary text of
// its length took. Where the check lets it through, Qt takes no more than smallMultiple times
// an ordinary text of its length counted as at least the check's least length; where it
// refuses it, Qt takes longer than an ordinary text of its length; and the check itself takes
// no longer than a text it lets through may. The text and an ordinary text are timed in turn,
// three times each (once where the text is plainly slower), and their medians set against
// each other, so that a load that comes and goes weighs on both alike.
// What a text the check lets through may cost, at most, in ordinary texts of its length: the
// check allows kWorkPerCharacter for reading and as much for laying out, and its estimates may
// be off by a little.
constexpr double kSmallMultiple = 3 * KAVRichTextBudget::kWorkPerCharacter;
struct Held
{
    bool holds = false;
    QString said; // the figures
};
Held holdAgainstLayout(const QString &form, int count, const QSize &page, double smallMultiple);

} // namespace richtextforms
