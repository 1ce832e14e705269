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

} // namespace KAVLanguages
