// Takes screenshots of the real windows (tools/screens.sh runs it under a virtual X
// server). Each scenario is a QML document in this folder that opens windows through
// "screens" and names what to shoot; the picture goes to <out>/<scenario>.png.
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include "QmlHarness.h"
#include "support/TestSupport.h"

namespace {
// Upper bound for one scenario. runScenario's timer turns it into a "timed out" failure, so a
// scenario that never calls shoot or fail cannot hang the run.
const int kScenarioTimeoutMs = 60000;

// Given to each scenario's QML as the context property "screens". finish records the first outcome
// and emits finished, which ends runScenario's event loop; done and error then read that outcome
// back.
class Screens : public QObject
{
    Q_OBJECT
public:
    // Parented to the engine, so deleting the engine in runScenario deletes this object and,
    // through the setParent in open, every object it created. m_png is the full output path.
    Screens(QQmlEngine *engine, QString png) : QObject(engine), m_engine(engine), m_png(std::move(png)) {}

    // Creates a program document as the program would; a window shows itself as it does there.
    Q_INVOKABLE QObject *open(const QString &url)
    {
        QQmlComponent component(m_engine, QUrl(url));
        QObject *object = component.create();
        // On a load or creation error the whole scenario ends with the component's error text, and
        // QML gets null.
        if (!object) {
            finish(QStringLiteral("%1: %2").arg(url, component.errorString()));
            return nullptr;
        }
        // Reparenting to this and forcing C++ ownership keeps the JavaScript collector from
        // deleting a window the scenario holds only in a QML variable; it lives until the engine
        // is deleted.
        object->setParent(this);
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
        return object;
    }

    // Shoots a window, or the part of its window an item covers, once loading has settled
    // (delayMs more for animations), and ends the scenario.
    Q_INVOKABLE void shoot(QObject *target, int delayMs = 300)
    {
        // Held as a QPointer, so a target destroyed before the timer fires reads as null in grab
        // and is reported as neither a window nor an item.
        m_target = target;
        QTimer::singleShot(delayMs, this, &Screens::grab);
    }

    // Also the path for the timeout and for a scenario that fails to be created; either way finish
    // keeps only the first outcome.
    Q_INVOKABLE void fail(const QString &why) { finish(why); }

    bool done() const { return m_done; }
    QString error() const { return m_error; }

signals:
    void finished();

private:
    void grab()
    {
        // A window is shot whole; an item is shot through the window it sits in and then cropped
        // to its area.
        QQuickWindow *window = qobject_cast<QQuickWindow *>(m_target.data());
        auto *item = qobject_cast<QQuickItem *>(m_target.data());
        if (!window && item)
            window = item->window();
        if (!window) {
            finish(QStringLiteral("shoot(): neither a window nor an item in a window"));
            return;
        }
        // A window created with visible set to false is shown here so that it can be exposed and
        // grabbed.
        if (!window->isVisible())
            window->show();
        if (!QTest::qWaitForWindowExposed(window, 5000)) {
            finish(QStringLiteral("the window was never shown"));
            return;
        }
        QImage image = window->grabWindow();
        // The item's bounding rect in scene coordinates is rounded outward to whole pixels: a rect
        // at (10.5, 20) sized 100×50.2 becomes (10, 20) sized 101×51.
        if (item)
            image = image.copy(item->mapRectToScene(item->boundingRect()).toAlignedRect());
        // A crop that falls outside the window gives a null image, which is reported the same way
        // as a failed write.
        if (image.isNull() || !image.save(m_png)) {
            finish(QStringLiteral("cannot write %1").arg(m_png));
            return;
        }
        // An empty error means success; runScenario treats any non-empty text as failure.
        finish(QString());
    }

    void finish(const QString &error)
    {
        // Only the first outcome counts: a timeout after a shot or a second fail changes nothing,
        // and finished is emitted at most once.
        if (m_done)
            return;
        m_done = true;
        m_error = error;
        emit finished();
    }

    QQmlEngine *m_engine;
    QString m_png;
    QPointer<QObject> m_target;
    bool m_done = false;
    QString m_error;
};

// Runs one scenario in an engine of its own and returns true once its picture is written, printing
// the path on stdout or the reason on stderr.
bool runScenario(const QString &name, const QString &outDir)
{
    const QString file = QStringLiteral(SORVANE_SCREENS_DIR "/") + name + QStringLiteral(".qml");
    if (!QFile::exists(file)) {
        fprintf(stderr, "%s: no scenario %s\n", qPrintable(name), qPrintable(file));
        return false;
    }
    // A fresh engine per scenario keeps windows and state from an earlier scenario from carrying
    // over.
    auto *engine = new QQmlEngine;
    QmlHarness::install(engine);
    auto *screens = new Screens(engine, QDir(outDir).filePath(name + QStringLiteral(".png")));
    // Set before the scenario is created, because the scenario's own code calls screens while it
    // is being created.
    engine->rootContext()->setContextProperty(QStringLiteral("screens"), screens);

    QEventLoop loop;
    QObject::connect(screens, &Screens::finished, &loop, &QEventLoop::quit);
    // The timer belongs to the loop, so it is dropped with this function; it goes through fail so
    // that an earlier outcome still wins.
    QTimer::singleShot(kScenarioTimeoutMs, &loop, [screens] { screens->fail(QStringLiteral("timed out")); });

    QQmlComponent component(engine, QUrl::fromLocalFile(file));
    QObject *scenario = component.create();
    if (!scenario)
        screens->fail(component.errorString());
    // finish may already have run during create, for example on an open error, and a quit sent
    // before exec does not end a later exec.
    if (!screens->done())
        loop.exec();
    // Copied before the engine is deleted, since screens is deleted with it.
    const QString error = screens->error();
    // The scenario is deleted before the engine that created it.
    delete scenario;
    delete engine;
    if (!error.isEmpty()) {
        fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(error));
        return false;
    }
    printf("%s\n", qPrintable(QDir(outDir).filePath(name + QStringLiteral(".png"))));
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    // This attribute has to be set before the application object is constructed.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QmlHarness::prepareApplication();

    QStringList args = app.arguments().mid(1);
    QString outDir;
    // "-o <folder>" may stand anywhere among the arguments; the pair is removed so that only
    // scenario names remain.
    const int o = args.indexOf(QStringLiteral("-o"));
    if (o >= 0 && o + 1 < args.size()) {
        outDir = args.at(o + 1);
        args.erase(args.begin() + o, args.begin() + o + 2);
    }
    if (outDir.isEmpty() || args.isEmpty()) {
        fprintf(stderr, "usage: sorvane_screens -o <folder> <scenario>...\n");
        return 2;
    }
    QString why;
    // Outside the private network nothing is shot: the tool prints SKIP and returns 77 instead of
    // failing.
    if (!testsupport::inPrivateNetwork(&why)) {
        fprintf(stderr, "SKIP: %s\n", qPrintable(why));
        return 77;
    }
    QDir().mkpath(outDir);
    // Installed after the checks; it gathers QML warnings across all scenarios.
    qmlwarnings::installMessageHandler();

    bool ok = true;
    for (const QString &name : args)
        ok = runScenario(name, outDir) && ok;

    const QStringList warnings = qmlwarnings::collected();
    for (const QString &w : warnings)
        fprintf(stderr, "QML warning: %s\n", qPrintable(w));
    // Any collected QML warning fails the run, even when every picture was written.
    return ok && warnings.isEmpty() ? 0 : 1;
}

#include "screens_main.moc"
