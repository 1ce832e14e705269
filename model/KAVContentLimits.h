#pragma once

#include <QList>
#include <QStringList>

#include "model/KAVRichTextBudget.h"

class KAVInfo;
class KAVRect;
class KAVScreen;

// What a document read from outside (a project, a controller's read-back, the cloud)
// holds that the program cannot draw or keep whole: rich texts beyond the layout's
// bounds, pictures whose declared size is past the reader's, tables cut to the sheet's
// limits as they were read. The items keep what they hold (the tables what fits); the
// operator is told, once for each kind.
namespace KAVContentLimits {
// The operator's messages for screens just read into project `project`, in the current
// language, each once; a rich text is named by its program and area.
QStringList notes(const QList<const KAVScreen *> &screens, const QString &project);
// What the layout's bounds say of item in area rect, as the area draws it: Fits for an item
// that is not a rich text.
KAVRichTextBudget::Verdict richTextVerdict(const KAVRect *rect, const KAVInfo *item);
// Whether reading cut a table of these screens to the sheet's limits.
bool tablesCut(const QList<const KAVScreen *> &screens);
// Whether an item of these screens plays a video file.
bool holdsVideo(const QList<const KAVScreen *> &screens);
} // namespace KAVContentLimits
