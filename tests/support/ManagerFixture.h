#pragma once

#include <QApplication>
#include <QFile>
#include <QSettings>

#include <QMap>

#include <memory>

#include "app/LEDManager.h"
#include "generate/GenerateData.h"
#include "model/KAVPaths.h"
#include "model/KAVRect.h"

namespace testsupport {

// A LEDManager as the program starts it for a returning operator who accepted the
// service agreement: empty settings, no saved "default" project, English (language 2).
inline std::unique_ptr<LEDManager> freshManager(QQmlEngine *engine)
{
    QSettings().clear();
    QSettings().setValue("isAgreeStateMent", 1);
    QFile::remove(KAVPaths::appFile("default.prjg"));
    return std::make_unique<LEDManager>(qobject_cast<QApplication *>(qApp), engine, 2);
}

// The play data a send hands on, by job key, recorded as each queued screen's generation
// completes: a local-network send lets go of them once its transfers have ended.
inline std::shared_ptr<QMap<QString, QByteArray>> recordHandedOn(LEDManager *m)
{
    auto out = std::make_shared<QMap<QString, QByteArray>>();
    QObject::disconnect(m->generator(), &GenerateData::genComplete, m, &LEDManager::generateComplete);
    QObject::connect(m->generator(), &GenerateData::genComplete, m, [m, out](bool ok) {
        if (ok && m->sendQueueWalking())
            out->insert(m->sendPosition(), m->generator()->data.mid(3));
        m->generateComplete(ok);
    });
    return out;
}

// The manager's current area made an empty area of that type, and shown.
inline KAVRect *emptyCurrentArea(LEDManager *m, int type)
{
    KAVRect *area = m->currentRect();
    area->setType(type);
    area->clearInfos();
    m->setShowRectIndex(m->rectIndex());
    return area;
}

} // namespace testsupport
