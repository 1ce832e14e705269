/*
 * Maps language indexes to translation resources and a start-up choice, and prepares file paths
 * for display inside messages. Every index lookup goes through clamp, so any int yields a valid
 * language. unbrokenPaths finds a path in the text by its native-separator form, which is the form
 * shownPath puts there.
 */
#include "app/KAVLanguages.h"

#include <QDir>

namespace KAVLanguages {

const QStringList &languageNames()
{
    static const QStringList names{
        QStringLiteral("Arabic"),   QStringLiteral("German"),     QStringLiteral("en_US"),
        QStringLiteral("French"),   QStringLiteral("Japanese"),   QStringLiteral("Korean"),
        QStringLiteral("Portuguese"), QStringLiteral("Russian"),  QStringLiteral("Spanish"),
        QStringLiteral("Tibetan"),  QStringLiteral("Uyghur"),     QStringLiteral("Vietnamese"),
        QStringLiteral("zh_hans"),  QStringLiteral("zh_hant")};
    return names;
}

const QStringList &nativeNames()
{
    static const QStringList names{
        QString::fromUtf8(" عربي ، "), QStringLiteral("Deutsch"), QStringLiteral("English"),
        QString::fromUtf8("Français"), QString::fromUtf8("日本語"), QString::fromUtf8("한국어"),
        QString::fromUtf8("Português"), QString::fromUtf8("русский язык"),
        QString::fromUtf8("Español"), QString::fromUtf8("བོད་ཡིག།"),
        QString::fromUtf8("ئۇيغۇر تىلى"), QString::fromUtf8("Tiếng Việt"),
        QString::fromUtf8("简体中文"), QString::fromUtf8("繁體中文")};
    return names;
}

int clamp(int index)
{
    // Examples: clamp(14) and clamp(-1) both give 2, en_US.
    return (index < 0 || index >= kCount) ? kEnglish : index;
}

QString translationFile(int index)
{
    // translationFile(12) gives ":/zh_hans.qm"; translationFile(99) gives ":/en_US.qm".
    return QStringLiteral(":/") + languageNames().at(clamp(index)) + QStringLiteral(".qm");
}

int startupIndex(bool hasStored, int stored, QLocale::Country country)
{
    // A stored choice wins over the country, and an out-of-range stored value falls back to
    // English, not to the country's language.
    if (hasStored)
        return clamp(stored);
    if (country == QLocale::China)
        return 12;
    if (country == QLocale::Taiwan)
        return 13;
    return kEnglish;
}

QString shownPath(const QString &path, const QString &message)
{
    const QString native = QDir::toNativeSeparators(path);
    // The direction comes from the message text itself, not from the interface language.
    if (!message.isRightToLeft())
        return native;
    return QChar(0x2066) + native + QChar(0x2069);
}

QString unbrokenPaths(const QString &text, const QStringList &paths)
{
    QString out = text;
    for (const QString &path : paths) {
        const QString native = QDir::toNativeSeparators(path);
        // An empty or one-character path has no gap between characters to join.
        if (native.size() < 2)
            continue;
        QString joined;
        joined.reserve(2 * native.size());
        for (const QChar c : native) {
            if (!joined.isEmpty())
                joined += QChar(0x2060);
            joined += c;
        }
        // Replaces every occurrence: "/ab" becomes "/", U+2060, "a", U+2060, "b".
        out.replace(native, joined);
    }
    return out;
}

} // namespace KAVLanguages
