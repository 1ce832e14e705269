#include <QApplication>
#include <QFontDatabase>
#include <QTextStream>

#include <cstdio>

#include "app/KAVFontList.h"
#include "model/KAVPaths.h"
#include "tools/PngTool.h"

int main(int argc, char *argv[])
{
    // Runs without a display: nothing is shown, only files are written.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The same names as the program, so that a project name means the same file.
    QCoreApplication::setOrganizationName(QStringLiteral("morvel"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("sorvane.example"));
    QCoreApplication::setApplicationName(QStringLiteral("Sorvane"));
    sorvaneInitResources();
    // Items name the built-in fonts; without them text would fall back to system fonts.
    for (const QString &file : KAVFontList::builtInFiles()) {
        if (QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/") + file) < 0)
            fprintf(stderr, "sorvane-png: the built-in font %s did not register\n", qPrintable(file));
    }

    QTextStream out(stdout);
    QTextStream err(stderr);
    PngTool tool(out, err);
    return tool.run(QCoreApplication::arguments());
}
