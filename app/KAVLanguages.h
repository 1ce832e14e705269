#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

// The 14 languages of the user interface, in language-index order.
namespace KAVLanguages {

constexpr int kCount = 14;
constexpr int kEnglish = 2;

// Translation names: the file of index i is ":/" + name + ".qm".
const QStringList &languageNames();
// The names shown in the language popup, each in its own language.
const QStringList &nativeNames();

// Any index outside 0 … 13 is English.
int clamp(int index);
QString translationFile(int index);
// Chinese indexes show Chinese time-zone names.
inline bool isChinese(int index) { return index == 12 || index == 13; }

// The start-up choice: the stored "SelectedLan" when there is one, else by country.
int startupIndex(bool hasStored, int stored, QLocale::Country country);

// A file or folder path as a message shows it: in native separators and, in a message that
// reads right to left, set apart as a left-to-right run (U+2066 … U+2069), so that its
// leading "/" and its dots stay where the path has them.
QString shownPath(const QString &path, const QString &message);
// The text as a window lays it out, with each of the paths in it (as shownPath shows them)
// kept on one line: a line may otherwise break after any "/" of a path, which then reads
// as two. (A word joiner between each two characters of the path; for windows only, since
// a copied path would carry them.)
QString unbrokenPaths(const QString &text, const QStringList &paths);
// The message with its one placeholder filled by the path as shownPath shows it.
inline QString withPath(const QString &message, const QString &path)
{
    return message.arg(shownPath(path, message));
}

} // namespace KAVLanguages
