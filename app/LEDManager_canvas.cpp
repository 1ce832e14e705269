// LEDManager: what the editor page's canvas and border panel ask of the editing state.
#include "app/LEDManager.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include "model/KAVProgram.h"
#include "model/KAVScreenHandles.h"

int LEDManager::screenHandle() const
{
    return m_curScreen ? KAVScreenHandles::handleOf(m_curScreen) : 0;
}

bool LEDManager::hasRect(int index) const
{
    return m_curProgram && index >= 0 && index < KAVProgram::kMaxRects && m_curProgram->rects[index];
}

QStringList LEDManager::builtInLaceNames() const
{
    // Written by the picture generator next to the pictures, in the order it lists them.
    static const QStringList names = [] {
        QStringList out;
        QFile file(QStringLiteral(":/lace.json"));
        if (!file.open(QIODevice::ReadOnly))
            return out;
        for (const QJsonValue &v : QJsonDocument::fromJson(file.readAll()).array()) {
            if (v.isString())
                out << v.toString();
        }
        return out;
    }();
    return names;
}
