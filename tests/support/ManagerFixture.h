#pragma once

#include <QApplication>
#include <QFile>
#include <QSettings>

#include <memory>

#include "app/LEDManager.h"
#include "model/KAVPaths.h"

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

} // namespace testsupport
