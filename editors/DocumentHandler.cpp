#include "editors/DocumentHandler.h"

#include <QQmlEngine>

void DocumentHandler::registerQmlType()
{
    qmlRegisterType<DocumentHandler>("tool.kav.texteditor", 1, 0, "DocumentHandler");
}
