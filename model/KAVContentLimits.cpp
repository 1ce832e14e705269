#include "model/KAVContentLimits.h"

#include <QFileInfo>

#include <algorithm>

#include "model/KAVInfo.h"
#include "model/KAVLace.h"
#include "model/KAVPictureReader.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVRichTextBudget.h"
#include "model/KAVScreen.h"
#include "model/KAVSheetTable.h"

namespace {

// The note for one item of the area rect of program `program`, empty when it draws as it is.
QString noteOf(const QString &project, int program, const KAVRect *rect, const KAVInfo *item)
{
    if (item->type() == KAVInfo::Picture) {
        // Only the declared size is read.
        const QString path = item->picturePath().section(QLatin1Char(','), 0, 0);
        const KAVPictureReader picture(path);
        return picture.status() == KAVPictureReader::Status::TooLarge
                   ? picture.tooLargeMessage(QFileInfo(path).fileName())
                   : QString();
    }
    if (item->type() == KAVInfo::Sheet)
        return item->sheetTable() ? item->sheetTable()->cutNote() : QString();
    return KAVRichTextBudget::message(KAVContentLimits::richTextVerdict(rect, item), project, program,
                                      rect->geometry.topLeft());
}

// Visits every item of the screens with its program's number and its area until the visit
// answers true; true when one did.
template <typename Visit>
bool untilAnItem(const QList<const KAVScreen *> &screens, Visit visit)
{
    for (const KAVScreen *screen : screens) {
        if (!screen)
            continue;
        for (int p = 0; p < screen->programs.size(); ++p) {
            const KAVProgram *program = screen->programs.at(p);
            if (!program)
                continue;
            for (const KAVRect *rect : program->rects) {
                if (!rect)
                    continue;
                for (const KAVInfo *item : rect->infos)
                    if (item && visit(p, rect, item))
                        return true;
            }
        }
    }
    return false;
}

} // namespace

KAVRichTextBudget::Verdict KAVContentLimits::richTextVerdict(const KAVRect *rect, const KAVInfo *item)
{
    if (item->type() != KAVInfo::RichText || item->content().isEmpty())
        return KAVRichTextBudget::Verdict::Fits;
    // The pages the drawer lays the text out on: the area inside its border, or one tall
    // page for the vertical scrolling effects.
    const int style = item->showStyle();
    const int pageHeight = style == 17 || style == 18
                               ? 0
                               : std::max(1, rect->geometry.height() - 2 * KAVLace::height(rect->lacePara));
    return KAVRichTextBudget::check(item->content(), pageHeight);
}

QStringList KAVContentLimits::notes(const QList<const KAVScreen *> &screens, const QString &project)
{
    QStringList out;
    untilAnItem(screens, [&out, &project](int program, const KAVRect *rect, const KAVInfo *item) {
        const QString note = noteOf(project, program, rect, item);
        if (!note.isEmpty() && !out.contains(note))
            out << note;
        return false;
    });
    return out;
}

bool KAVContentLimits::tablesCut(const QList<const KAVScreen *> &screens)
{
    return untilAnItem(screens, [](int, const KAVRect *, const KAVInfo *item) {
        return item->type() == KAVInfo::Sheet && item->sheetTable() && !item->sheetTable()->cutNote().isEmpty();
    });
}

bool KAVContentLimits::holdsVideo(const QList<const KAVScreen *> &screens)
{
    return untilAnItem(screens, [](int, const KAVRect *, const KAVInfo *item) {
        return item->type() == KAVInfo::Video && !item->content().isEmpty();
    });
}
