#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include "model/KAVPublicTools.h"

// The fonts the operator picks from: four built into the resources, the system's general
// font ("System"), fonts added from files (remembered in the settings), fonts downloaded
// into the download font folder and, on request, every family of the system.
//
// List positions: 0 .. n-1 the registered families, n .. n+m-1 the system's families
// while they are shown, n+m the entry that shows or hides them. Lives on the GUI thread
// (the application font database does).
class KAVFontList
{
public:
    // Files of the built-in fonts under ":/fonts/", in list order.
    static const QStringList &builtInFiles();
    // The family of "bs.ttf", the default of tables and dial numerals.
    static QString defaultFamily() { return QStringLiteral("tlei"); }

    // downloadFolder: the download font folder, with a trailing "/" (default: the
    // application folder's "Download/Font/").
    explicit KAVFontList(const QString &downloadFolder = QString());

    // Registers the built-in, the operator's and the downloaded fonts; display names of
    // downloaded fonts follow the language index. Call once.
    void setupFonts(int languageIndex);

    // Registers a font file chosen by the operator (a path or a file URL) and remembers it.
    // False when the file does not register as a font.
    bool addLocalFont(const QString &pathOrUrl);

    // Adds a font that the download side registered and saved; false when the family is
    // listed already.
    bool addDownloadedFont(const QString &family, const QString &displayName);
    // The display name of a downloaded font: entry languageIndex of the names joined by ","
    // when there are names for every language, else the family.
    static QString downloadedDisplayName(const QString &names, const QString &family,
                                         int languageIndex);

    // Fills the system's families (shown) or empties them.
    void setSystemFontsShown(bool shown);

    // Display names, system families, and the toggle entry for the current screen's flag.
    QStringList allFonts(bool systemFontsShown) const;
    int fontIndex(const QString &fontName) const;
    QString fontName(int index) const;

    const QStringList &fontFamilies() const { return m_fontFamilies; }
    // The names shown, in list order; the built-in fonts' names and "System" in the language
    // of the translator installed now, so that they follow a switch of language.
    QStringList fontDisplayNames() const;
    const QStringList &systemFontFamilies() const { return m_systemFontFamilies; }
    QString downloadFolder() const { return m_downloadFolder; }

private:
    static QString registerFont(const QString &path);
    // A font built into the resources, registered without copying it.
    static QString registerResourceFont(const QString &path);

    QString m_downloadFolder;
    QStringList m_fontFamilies;
    // the built-in fonts and "System" are kept as their translation keys
    QStringList m_fontDisplayNames;
    int m_builtInNames = 0;
    QStringList m_systemFontFamilies;
    KAVPublicTools m_tools;
};
