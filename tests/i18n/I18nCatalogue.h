#pragma once

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVector>

// The translation catalogue as the tests read it: i18n/catalogue/<Context>.json, each
// key mapping language names to texts. Read straight from the source tree, so that the
// tests compare the compiled files with what the developer wrote.
namespace i18ncat {

struct Entry
{
    QString context;
    QString key;
    QMap<QString, QString> texts; // language name → text
};

inline QString folder()
{
    return QStringLiteral(SORVANE_SOURCE_DIR "/i18n/catalogue");
}

// Empty with *error set when a file cannot be read or parsed.
inline QVector<Entry> load(QString *error)
{
    QVector<Entry> entries;
    const QDir dir(folder());
    const QStringList files = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        *error = QStringLiteral("no catalogue files in ") + dir.path();
        return {};
    }
    for (const QString &name : files) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly)) {
            *error = f.fileName() + QStringLiteral(": ") + f.errorString();
            return {};
        }
        QJsonParseError pe;
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
        if (!doc.isObject()) {
            *error = f.fileName() + QStringLiteral(": ") + pe.errorString();
            return {};
        }
        const QString context = name.chopped(5);
        const QJsonObject obj = doc.object();
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            Entry e{context, it.key(), {}};
            const QJsonObject texts = it.value().toObject();
            for (auto t = texts.begin(); t != texts.end(); ++t)
                e.texts.insert(t.key(), t.value().toString());
            entries.append(e);
        }
    }
    return entries;
}

// What the program or QML fills into a text after translation.
inline QStringList placeholders(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("%\\d+|_data_|\\[Num\\]|\\[Area\\]"));
    QStringList found;
    auto it = re.globalMatch(text);
    while (it.hasNext())
        found << it.next().captured();
    found.sort();
    return found;
}

} // namespace i18ncat
