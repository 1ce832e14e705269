#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickWindow>
#include <QTranslator>

#include <cstdio>
#include <memory>

#include "app/KAVInstanceLock.h"
#include "app/KAVLanguages.h"
#include "app/KAVPalette.h"
#include "app/KAVPointerMotion.h"
#include "app/KAVWindowOverlay.h"
#include "app/KAVStartupIncubation.h"
#include "app/KAVTextInk.h"
#include "app/KAVWinFireWall.h"
#include "app/LEDManager.h"
#include "editors/DocumentHandler.h"
#include "model/KAVModelSelector.h"
#include "model/KAVPaths.h"
#include "model/KAVPublicTools.h"
#include "render/LEDImageProvider.h"

namespace {
// Puts the Back-key filter on the window the start-up loader makes, once it is loaded, and
// finishes the start there (the rest of its parts, then the window's own pacing).
class MainWindowHook : public QObject
{
    Q_OBJECT
public:
    MainWindowHook(QObject *loader, QObject *filter, QQmlEngine *engine, QObject *prepared)
        : QObject(loader), m_filter(filter), m_engine(engine), m_prepared(prepared)
    {
        connect(loader, SIGNAL(loaded()), this, SLOT(attach()));
    }

private slots:
    void attach()
    {
        delete m_prepared;
        m_prepared = nullptr;
        auto *window = parent()->property("item").value<QObject *>();
        if (window && window->objectName() == QLatin1String("AppTopWindow")) {
            window->installEventFilter(m_filter);
            // (once the loader has let go of what it built)
            auto *quickWindow = qobject_cast<QQuickWindow *>(window);
            QQmlEngine *engine = m_engine;
            QMetaObject::invokeMethod(
                window, [engine, quickWindow] { KAVStartupIncubation::finishStart(engine, quickWindow); },
                Qt::QueuedConnection);
        }
    }

private:
    QObject *m_filter;
    QQmlEngine *m_engine;
    QPointer<QObject> m_prepared;
};
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The data folder's lock outlives the application and so the last save of LEDManager,
    // which the application deletes.
    std::unique_ptr<KAVInstanceLock> instance;
    QApplication app(argc, argv);
    QQmlApplicationEngine engine;

    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(16);
    QApplication::setFont(font);

    QCoreApplication::setOrganizationName(QStringLiteral("morvel"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("sorvane.example"));
    QCoreApplication::setApplicationName(QStringLiteral("Sorvane"));
    sorvaneInitResources();

    KAVPublicTools settings;
    // A start that asks for the terms keeps no QML or shader cache: declined, it leaves the
    // disk as it found it. (A first start has no cache to read anyway.)
    if (settings.intValue(QStringLiteral("isAgreeStateMent")) != 1) {
        qputenv("QML_DISABLE_DISK_CACHE", "1");
        QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
    }
    const int language = KAVLanguages::startupIndex(settings.contains(QStringLiteral("SelectedLan")),
                                                    settings.intValue(QStringLiteral("SelectedLan")),
                                                    QLocale().country());
    QTranslator translator;
    if (translator.load(KAVLanguages::translationFile(language)))
        app.installTranslator(&translator);

    // One program per data folder: a start that cannot hold it writes nothing, not even its
    // settings, and says why.
    instance = std::make_unique<KAVInstanceLock>(KAVPaths::applicationFolderPath());
    const KAVInstanceLock::Result lock = instance->tryLock();
    if (lock != KAVInstanceLock::Result::Locked) {
        const QString text = instance->message(lock);
        fprintf(stderr, "%s\n", qPrintable(text));
        static const char *const names[] = {"", "alreadyRunning", "lockHeld", "lockNotAsked",
                                            "dataFolderNotWritable"};
        QMessageBox box(lock == KAVInstanceLock::Result::Running ? QMessageBox::Information : QMessageBox::Warning,
                        QStringLiteral("Sorvane"),
                        KAVLanguages::unbrokenPaths(text, {instance->path(), instance->folder()}),
                        QMessageBox::Ok);
        box.setObjectName(QLatin1String(names[int(lock)]));
        box.button(QMessageBox::Ok)->setText(QCoreApplication::translate("LEDManager", "OK"));
        box.exec();
        return 3;
    }

    DocumentHandler::registerQmlType();
    KAVModelSelector::registerQmlType();
    KAVTextInk::registerQmlType();
    KAVPalette::registerQmlType();
    KAVWindowOverlay::registerQmlType();
    KAVPointerMotion::registerQmlType();

    // The main window's document and every document it names are read and compiled on the
    // engine's loader thread while the program's state and the splash are made; the start-up
    // loader finds them ready. (Kept until the main window stands, and never past the engine.)
    QPointer<QQmlComponent> mainDocument = new QQmlComponent(
        &engine, QUrl(QStringLiteral("qrc:/MainInterface.qml")), QQmlComponent::Asynchronous);

    auto *manager = new LEDManager(&app, &engine, language); // lives until the process ends
    manager->setStartupTranslator(&translator);
    engine.rootContext()->setContextProperty(QStringLiteral("ledManager"), manager);
    engine.addImageProvider(QStringLiteral("ledimage"), new LEDImageProvider(manager->previewWork()));

    KAVWinFireWall firewall;
    const QFileInfo executable(QString::fromLocal8Bit(argv[0]));
    QString application = executable.absoluteFilePath();
#ifdef Q_OS_WIN
    application.replace(QLatin1Char('/'), QLatin1Char('\\'));
#endif
    firewall.addApplicationRule(application, executable.fileName());

    // the main window is built at full pace behind the splash: its first page first, the
    // menus, the drawer and the popups after its first frame
    auto *startup = new KAVStartupIncubation(KAVStartupIncubation::kSliceMs, &app);
    startup->install(&engine);
    engine.rootContext()->setContextProperty(QStringLiteral("popupsAfterFirstFrame"), true);
    engine.load(QUrl(QStringLiteral("qrc:/winMain.qml")));
    const auto roots = engine.rootObjects();
    if (roots.isEmpty()) {
        delete mainDocument;
        return -1;
    }

    // The main window ("AppTopWindow") is made later by the start-up document's
    // asynchronous loader; the Back-key filter goes onto it once it exists.
    for (QObject *root : roots) {
        if (root->objectName() == QLatin1String("AppTopWindow"))
            root->installEventFilter(manager);
        if (auto *loader = root->property("loader").value<QObject *>())
            new MainWindowHook(loader, manager, &engine, mainDocument);
        KAVStartupIncubation::closeSplashAsMainWindowShows(root->property("splash").value<QObject *>());
    }
    const int code = app.exec();
    delete mainDocument;
    return code;
}

#include "main.moc"
