/*
 * Builds the program's LEDManager on a given QML engine and publishes it, with this harness, as
 * context properties. It also replaces the program's outside contacts with test doubles: the
 * preview image provider is wrapped to log requested ids and can paint areas solid, and the video
 * reader, file chooser, drives, browser links and the download, SMS, card and cloud peers are
 * swapped for fakes. For QML tests it offers probes of Quick item trees: line spans of panels,
 * clickable controls, controls Tab never reached, and focus contrast. It also offers window grabs
 * compared with provider output, sandbox file makers, protocol wait overrides and a ping probe
 * timing how fast the window answers. The qmlwarnings namespace gathers warnings from the message
 * handler, each watched engine and a test log, filtered by marks and an allowance file. install()
 * wires all this and returns a harness whose QObject parent is the engine; its destructor undoes
 * the url, video, chooser and drive hooks.
 */
#include "QmlHarness.h"

#include <QFile>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWindow>
#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QPainter>
#include <QProcess>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStyleHints>
#include <QMetaMethod>
#include <cmath>
#include <QKeyEvent>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <limits>
#include <cstdlib>

#include <sys/resource.h>

#include "app/KAVDriveExport.h"
#include "app/KAVFileChooser.h"
#include "app/KAVLanguages.h"
#include "app/KAVPalette.h"
#include "app/KAVPointerMotion.h"
#include "app/KAVWindowOverlay.h"
#include "app/KAVTextInk.h"
#include "app/LEDManager.h"
#include "comm/KAVTimings.h"
#include "model/KAVClock.h"
#include "model/KAVInfo.h"
#include "editors/DocumentHandler.h"
#include "model/KAVModelSelector.h"
#include "model/KAVPublicTools.h"
#include "render/KAVVideoToImageList.h"
#include "render/LEDImageDrawer.h"
#include "render/LEDImageProvider.h"
#include "support/TestSupport.h"

// --- image provider ---------------------------------------------------------------------

HarnessImageProvider::HarnessImageProvider(LEDPreviewWork *work)
    : QQuickImageProvider(QQuickImageProvider::Image), m_real(new LEDImageProvider(work))
{
}

HarnessImageProvider::~HarnessImageProvider() = default;

// Records the id and reads the solid flag under one lock, so the id log and the flag stay
// consistent with concurrent setSolidAreas or clearRequestedIds calls. The real provider then
// draws the image outside the lock. When solid previews are on and the id names an area, every
// pixel is replaced by that area's colour and the size is kept.
QImage HarnessImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    bool solid;
    {
        QMutexLocker lock(&m_mutex);
        m_ids.append(id);
        solid = m_solid;
    }
    // Called outside the lock, so a long draw does not hold up requestedIds or clearRequestedIds
    // on other threads.
    QImage image = m_real->requestImage(id, size, requestedSize);
    const int area = areaIndexOf(id);
    if (solid && area >= 0) {
        // Converting first means fill writes the exact opaque colour whatever format the real
        // provider returned.
        image = image.convertToFormat(QImage::Format_ARGB32);
        image.fill(areaColor(area));
    }
    return image;
}

// A copy of every id asked for since the last clear, in request order, with duplicates kept.
QStringList HarnessImageProvider::requestedIds() const
{
    QMutexLocker lock(&m_mutex);
    return m_ids;
}

void HarnessImageProvider::clearRequestedIds()
{
    QMutexLocker lock(&m_mutex);
    m_ids.clear();
}

void HarnessImageProvider::setPreviewWork(LEDPreviewWork *work)
{
    m_real->setPreviewWork(work);
}

void HarnessImageProvider::setSolidAreas(bool on)
{
    QMutexLocker lock(&m_mutex);
    m_solid = on;
}

// The index wraps around the 12 entries, and the double modulo also maps negative indexes into
// range: 13 gives entry 1, and -1 gives ((-1 % 12) + 12) % 12 = 11.
QColor HarnessImageProvider::areaColor(int index)
{
    // Far apart in every channel, so a grab tells them apart after scaling.
    static const QRgb palette[] = {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffff00,
                                   0xffff00ff, 0xff00ffff, 0xff800000, 0xff008000,
                                   0xff000080, 0xff808000, 0xff800080, 0xff008080};
    const int n = int(sizeof palette / sizeof palette[0]);
    return QColor::fromRgba(palette[((index % n) + n) % n]);
}

// Returns -1 for ids starting "split-" and for ids with fewer than four parts around the
// separator. Otherwise the third part (index 2) must be an integer, which is the area. For
// example, "a-K)SP(V-b-K)SP(V-3-K)SP(V-d" gives 3, and a non-numeric third part gives -1.
int HarnessImageProvider::areaIndexOf(const QString &id)
{
    if (id.startsWith(QLatin1String("split-")))
        return -1;
    const QStringList parts = id.split(QStringLiteral("-K)SP(V-"));
    if (parts.size() < 4)
        return -1;
    bool ok = false;
    const int area = parts.at(2).toInt(&ok);
    return ok ? area : -1;
}

// --- fake video reader ------------------------------------------------------------------

namespace {
// Stands in for the video decoder: any non-empty path opens as a video with the configured frame
// count, rate and size, and decoding makes plain frames instead of reading a file.
class FakeVideoReader : public KAVVideoToImageList
{
public:
    FakeVideoReader(int frames, int rate, QSize size) : m_frames(frames), m_rate(rate), m_size(size) {}

    void openVideo(const QString &path) override
    {
        m_path = path;
        const bool none = path.isEmpty();
        // An empty path opens as no video: zero frames and a zero size, so any later decodeFrames
        // call reports NoVideo. The frame rate is still set.
        m_frameCount = none ? 0 : m_frames;
        m_frameRate = m_rate;
        m_frameSize = none ? QSize(0, 0) : m_size;
    }

protected:
    void decodeFrames(int start, int count, QString &error,
                      const std::function<void(QImage &)> &take) override
    {
        // There is nothing to decode when no frames exist or when start lies outside [0, frame
        // count).
        if (m_frameCount <= 0 || start < 0 || start >= m_frameCount) {
            error = QStringLiteral("NoVideo");
            return;
        }
        // A count of zero or less means up to the last frame; otherwise the end is clamped. With
        // 10 frames, start 8 and count 5, the end is 10, so frames 8 and 9 are made.
        const int end = count <= 0 ? m_frameCount : qMin(m_frameCount, start + count);
        for (int n = start; n < end; ++n) {
            QImage frame(m_frameSize, QImage::Format_ARGB32);
            // The red channel carries the frame number modulo 256, so a test can tell which frame
            // it got: frame 300 has red 44.
            frame.fill(QColor(n % 256, 128, 64));
            take(frame);
        }
    }

private:
    // The configured values, copied into the base class's frame count, rate and size on each
    // openVideo.
    int m_frames;
    int m_rate;
    QSize m_size;
};
} // namespace

// --- the harness object -----------------------------------------------------------------

QmlHarness::QmlHarness(QQmlEngine *engine) : QObject(engine), m_engine(engine) {}

namespace {
// The language a run is in: SORVANE_E2E_LANGUAGE names it by its code ("ar", "de" …); English
// when it is unset or unknown.
int runLanguage()
{
    // A code's position in this table is the language number returned, so the order must follow
    // the KAVLanguages numbering. The match is an exact byte comparison, so "zh_TW" must be given
    // with that spelling and case.
    static const char *const codes[KAVLanguages::kCount] = {"ar", "de", "en", "fr", "ja", "ko", "pt",
                                                            "ru", "es", "bo", "ug", "vi", "zh", "zh_TW"};
    const QByteArray code = qgetenv("SORVANE_E2E_LANGUAGE");
    for (int i = 0; i < KAVLanguages::kCount; ++i)
        if (code == codes[i])
            return i;
    return KAVLanguages::kEnglish;
}
} // namespace

// The manager gets the application, the engine, the run's language and this harness as parent. Its
// quit action only counts quits, so a test can ask the program to quit without ending the process.
void QmlHarness::makeManager()
{
    m_manager = new LEDManager(qobject_cast<QApplication *>(QCoreApplication::instance()), m_engine,
                               runLanguage(), this);
    m_manager->setStartupTranslator(&m_translator);
    m_manager->setQuitAction([this] { ++m_quitCount; });
    // During install() the provider does not exist yet, because it is made after the first
    // manager, so this step matters only when restartProgram builds a new manager.
    if (m_provider)
        m_provider->setPreviewWork(m_manager->previewWork());
    // Setting the property again replaces the old manager, so bindings on ledManager move to the
    // new object.
    m_engine->rootContext()->setContextProperty(QStringLiteral("ledManager"), m_manager);
}

void QmlHarness::restartProgram()
{
    // what the program leaves when it ends: its destructor saves as the process's end does
    delete m_manager;
    m_manager = nullptr;
    // The new manager is built with the same translator and run language, handed to the provider
    // and republished as ledManager.
    makeManager();
}

QmlHarness *QmlHarness::install(QQmlEngine *engine, bool firstRun)
{
    // Type registration is process-wide, so the flag makes it happen once even when harnesses are
    // installed on several engines. Warning watching is still connected for each engine.
    static bool typesRegistered = false;
    if (!typesRegistered) {
        DocumentHandler::registerQmlType();
        KAVModelSelector::registerQmlType();
        KAVTextInk::registerQmlType();
        KAVPalette::registerQmlType();
        KAVWindowOverlay::registerQmlType();
        KAVPointerMotion::registerQmlType();
        typesRegistered = true;
    }
    qmlwarnings::watch(engine);

    auto *harness = new QmlHarness(engine);
    KAVPublicTools settings;
    // A run that is not the first stores isAgreeStateMent as 1 before the manager is made, so the
    // manager reads it at startup.
    if (!firstRun)
        settings.setIntValue(QStringLiteral("isAgreeStateMent"), 1);

    // The program starts in the stored language; a fresh sandbox has none, so English, or the
    // language the run is asked for, as if it were stored.
    const int language = runLanguage();
    // English is not stored; another run language is written as SelectedLan, as if a user had
    // chosen it.
    if (language != KAVLanguages::kEnglish)
        settings.setIntValue(QStringLiteral("SelectedLan"), language);
    // The translator is installed only when its file loads. The same translator object goes to
    // every manager made later.
    if (harness->m_translator.load(KAVLanguages::translationFile(language)))
        QCoreApplication::installTranslator(&harness->m_translator);

    harness->makeManager();
    engine->rootContext()->setContextProperty(QStringLiteral("harness"), harness);
    // Tests click as soon as a message is drawn; the pause a person gets is set back by the
    // tests of the message dialog's input.
    engine->rootContext()->setContextProperty(QStringLiteral("messageInputGraceMs"), QVariant(0));

    // Made after the manager so it wraps that manager's preview work. The engine takes ownership
    // of image providers, so the harness keeps a raw pointer and never deletes it.
    harness->m_provider = new HarnessImageProvider(harness->m_manager->previewWork());
    engine->addImageProvider(QStringLiteral("ledimage"), harness->m_provider);

    // By default every file chooser request answers with no paths and is counted, so no real
    // dialog opens until a test supplies paths.
    harness->answerFileChooser({});

    // The drives of the export: a root of the test's own, with nothing mounted at first.
    const QString sandbox = qEnvironmentVariable("SORVANE_TEST_SANDBOX", QDir::tempPath());
    // The drive root lives in the sandbox folder (SORVANE_TEST_SANDBOX, or the temp folder when
    // that is unset) and is created at once.
    harness->m_driveRoot = QDir(sandbox).filePath(QStringLiteral("drive-root"));
    QDir().mkpath(harness->m_driveRoot);
    KAVDriveExport::setSystemRoot(harness->m_driveRoot);
    // KAVDriveExport keeps the provider beyond the harness's life, and the QPointer makes the
    // lambda return an empty list once the harness is gone.
    QPointer<QmlHarness> self(harness);
    KAVDriveExport::setProvider([self] {
        QList<KAVDriveExport::Volume> out;
        if (!self)
            return out;
        // "/" is always listed, mapped to the drive root, followed by each fake drive in the order
        // addFakeDrive added it, each at media/operator/<name> under the root.
        out << KAVDriveExport::Volume{QStringLiteral("/"), self->m_driveRoot, QString()};
        for (const QString &name : self->m_fakeDrives)
            out << KAVDriveExport::Volume{name, QDir(self->m_driveRoot).filePath(QStringLiteral("media/operator/") + name),
                                          QString()};
        return out;
    });

    // No browser ever starts from a test.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), harness, "openLink");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), harness, "openLink");
    return harness;
}

QmlHarness::~QmlHarness()
{
    // The probe process is stopped first, then the url, video, chooser and drive hooks are set
    // back before the manager is deleted.
    stopPingProbe();
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    KAVVideoToImageList::setFactory({});
    KAVFileChooser::setAnswer({});
    KAVDriveExport::setProvider({});
    KAVDriveExport::setSystemRoot(QString());
    delete m_manager;
    // Removed last, after the manager that used it is gone.
    QCoreApplication::removeTranslator(&m_translator);
}

QVariantList QmlHarness::handedOn() const
{
    QVariantList calls;
    // Each recorded call is a list, wrapped as one QVariant so QML receives a list of lists.
    for (const QVariantList &call : m_manager->handedOn())
        calls.append(QVariant(call));
    return calls;
}

void QmlHarness::setSetting(const QString &key, const QVariant &value)
{
    // A default-constructed QSettings uses the application's organization and name, so this is the
    // same store the program reads.
    QSettings().setValue(key, value);
}

QVariant QmlHarness::setting(const QString &key) const
{
    return QSettings().value(key);
}

QStringList QmlHarness::requestedImages() const
{
    return m_provider->requestedIds();
}

void QmlHarness::clearRequestedImages()
{
    m_provider->clearRequestedIds();
}

void QmlHarness::setSolidAreaPreviews(bool on)
{
    m_provider->setSolidAreas(on);
}

QColor QmlHarness::areaColor(int index) const
{
    return HarnessImageProvider::areaColor(index);
}

void QmlHarness::useFakeVideo(int frameCount, int frameRate, int width, int height)
{
    const QSize size(width, height);
    // The values are captured by copy, so every reader made after this call is a FakeVideoReader
    // with them, until useBuiltInVideoReader or the destructor clears the factory.
    KAVVideoToImageList::setFactory(
        [frameCount, frameRate, size] { return new FakeVideoReader(frameCount, frameRate, size); });
}

void QmlHarness::useBuiltInVideoReader()
{
    KAVVideoToImageList::setFactory({});
}

QColor HarnessImage::pixel(int x, int y) const
{
    // A point outside the image gives an invalid QColor instead of reading out of range.
    return m_image.valid(x, y) ? QColor::fromRgba(m_image.pixel(x, y)) : QColor();
}

int QmlHarness::madePopups(QObject *object) const
{
    if (!object)
        return 0;
    int count = 0;
    // findChildren searches recursively, so popups nested at any depth under the object are
    // counted.
    for (QObject *child : object->findChildren<QObject *>())
        count += child->inherits("QQuickPopup") ? 1 : 0;
    return count;
}

namespace {
bool showsSomething(const QQuickItem *item)
{
    // Only the item's own opacity is checked here; an ancestor at zero opacity does not hide it.
    return item->isVisible() && item->opacity() > 0 && item->width() > 0 && item->height() > 0;
}

bool stacksLines(const QQuickItem *item)
{
    // Columns, column layouts and loaders pass their children through, so each child becomes a
    // separate line.
    return item->inherits("QQuickColumn") || item->inherits("QQuickColumnLayout")
           || item->inherits("QQuickLoader");
}

// Whether the item is seen as a whole (a control, a text, a picture, a list, a filled or
// framed shape) rather than through what it holds.
bool seenWhole(const QQuickItem *item)
{
    if (item->inherits("QQuickControl") || item->inherits("QQuickText") || item->inherits("QQuickTextInput")
        || item->inherits("QQuickTextEdit") || item->inherits("QQuickImage") || item->inherits("QQuickFlickable"))
        return true;
    // A plain rectangle counts only when it fills with some alpha or draws a visible border;
    // otherwise it is treated as a container and its children are measured.
    if (!item->inherits("QQuickRectangle"))
        return false;
    if (item->property("color").value<QColor>().alpha() > 0)
        return true;
    const QObject *pen = item->property("border").value<QObject *>();
    return pen && pen->property("width").toReal() > 0 && pen->property("color").value<QColor>().alpha() > 0;
}

// Widens [left, right] by what item shows, in panel's coordinates.
void shownSpan(QQuickItem *item, const QQuickItem *panel, qreal &left, qreal &right)
{
    // Hidden items add nothing, so left and right keep their start values when nothing in the
    // subtree shows.
    if (!showsSomething(item))
        return;
    if (!seenWhole(item)) {
        for (QQuickItem *child : item->childItems())
            shownSpan(child, panel, left, right);
        return;
    }
    qreal from = 0, to = item->width();
    // For example, a text 200 wide whose letters take 80 spans 120 to 200 when right-aligned, 60
    // to 140 when centred, and 0 to 80 otherwise.
    if (item->inherits("QQuickText")) {
        // a text wider than its letters shows them at its alignment's side
        const qreal shown = qMin(item->width(), item->property("contentWidth").toReal());
        const int align = item->property("effectiveHorizontalAlignment").toInt();
        if (align & Qt::AlignRight)
            from = item->width() - shown;
        else if (align & Qt::AlignHCenter)
            from = (item->width() - shown) / 2;
        to = from + shown;
    }
    // Both ends are mapped and then ordered by min and max, so mirrored or rotated items still
    // widen the span correctly.
    const QPointF a = item->mapToItem(panel, QPointF(from, 0));
    const QPointF b = item->mapToItem(panel, QPointF(to, 0));
    left = qMin(left, qMin(a.x(), b.x()));
    right = qMax(right, qMax(a.x(), b.x()));
}

// Names a line by its objectName, otherwise by its class name cut at the first '_' plus the first
// named object inside it. A QML class such as "Row_QMLTYPE_5" holding "saveButton" gives "Row
// holding saveButton". A class name without '_' is kept whole, because left(-1) returns the entire
// string.
QString lineName(const QQuickItem *item)
{
    if (!item->objectName().isEmpty())
        return item->objectName();
    QString type = QString::fromLatin1(item->metaObject()->className());
    type = type.left(type.indexOf(QLatin1Char('_')));
    for (const QObject *inside : item->findChildren<QObject *>())
        if (!inside->objectName().isEmpty())
            return type + QLatin1String(" holding ") + inside->objectName();
    return type;
}

void collectLines(QQuickItem *column, const QQuickItem *panel, QVariantList &lines)
{
    for (QQuickItem *child : column->childItems()) {
        if (!showsSomething(child))
            continue;
        if (stacksLines(child)) {
            collectLines(child, panel, lines);
            continue;
        }
        // Starts with an empty span: left <= right holds only once something widened it, so a
        // child with nothing shown produces no line.
        qreal left = std::numeric_limits<qreal>::max(), right = std::numeric_limits<qreal>::lowest();
        shownSpan(child, panel, left, right);
        if (left <= right)
            lines << QVariantMap{{QStringLiteral("name"), lineName(child)},
                                 {QStringLiteral("left"), left},
                                 {QStringLiteral("right"), right}};
    }
}
} // namespace

bool QmlHarness::drawn(QObject *object, int timeoutMs)
{
    // Returns false when the object is not an item or is not in a window.
    auto *item = qobject_cast<QQuickItem *>(object);
    QQuickWindow *window = item ? item->window() : nullptr;
    if (!window)
        return false;
    // The spy exists before update() is called, so a swap that follows the update cannot be
    // missed. The result tells whether a new frame reached the screen within the timeout.
    QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
    window->update();
    return swapped.wait(timeoutMs);
}

QStringList QmlHarness::engineWarnings() const
{
    return qmlwarnings::collected();
}

QVariantList QmlHarness::panelLines(QObject *panel) const
{
    // The panel is both the root and the coordinate frame, so left and right are relative to the
    // panel's own origin.
    QVariantList lines;
    if (auto *item = qobject_cast<QQuickItem *>(panel))
        collectLines(item, item, lines);
    return lines;
}

QObject *QmlHarness::grab(QObject *object)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    QQuickWindow *window = item ? item->window() : nullptr;
    if (!window)
        return nullptr;
    QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
    window->update();
    // Waits up to two seconds for a fresh frame and goes on even when none comes.
    swapped.wait(2000);
    // Grabbing from the screen captures what is actually displayed. When the platform returns
    // nothing, the scene's own rendering is used instead.
    QImage shot = window->screen()->grabWindow(window->winId()).toImage();
    if (shot.isNull())
        shot = window->grabWindow();
    // The item's bounding rectangle in scene coordinates, rounded outward to whole pixels, is cut
    // out of the window image.
    const QRect rect = item->mapRectToScene(item->boundingRect()).toAlignedRect();
    auto *image = new HarnessImage(shot.copy(rect));
    // JavaScript ownership lets the QML garbage collector free the image once the test drops it.
    QQmlEngine::setObjectOwnership(image, QQmlEngine::JavaScriptOwnership);
    return image;
}

QObject *QmlHarness::hostPopup(QObject *popup) const
{
    // Walks QObject parents, not visual parents, starting above the object itself. The nearest
    // popup ancestor is returned, or null if there is none.
    for (QObject *p = popup ? popup->parent() : nullptr; p; p = p->parent())
        if (p->inherits("QQuickPopup"))
            return p;
    return nullptr;
}

QVariantList QmlHarness::popupsUnder(QObject *object) const
{
    QVariantList out;
    if (!object)
        return out;
    for (QObject *child : object->findChildren<QObject *>()) {
        // the list of a combo box and a tool tip are parts of their controls
        if (!child->inherits("QQuickPopup") || child->inherits("QQuickToolTip")
            || (child->parent() && child->parent()->inherits("QQuickComboBox")))
            continue;
        out << QVariant::fromValue(child);
    }
    return out;
}

// --- the keyboard sweep -------------------------------------------------------------------

namespace {
// Reads whether a signal has a receiver (QML handlers count), which QObject keeps protected.
struct SignalPeek : QObject
{
    // Naming the protected member through this derived class is allowed, and the resulting pointer
    // is a QObject member, so it can be called on any QObject.
    static bool connected(const QObject *object, const QMetaMethod &signal)
    {
        return (object->*(&SignalPeek::isSignalConnected))(signal);
    }
};

bool handles(const QObject *object, const char *signature)
{
    const QMetaObject *meta = object->metaObject();
    // Normalizing first lets spacing differences in the signature still match. A signal the class
    // lacks gives index -1, so the answer is false.
    const int index = meta->indexOfSignal(QMetaObject::normalizedSignature(signature).constData());
    return index >= 0 && SignalPeek::connected(object, meta->method(index));
}

// A mouse area that does something when pressed: a press, click or hold handler, or a
// drag target (hover alone, for a tool tip, does nothing for a click).
bool activeMouseArea(const QQuickItem *item)
{
    if (!item->inherits("QQuickMouseArea"))
        return false;
    for (const char *s : {"pressed(QQuickMouseEvent*)", "released(QQuickMouseEvent*)", "clicked(QQuickMouseEvent*)",
                          "doubleClicked(QQuickMouseEvent*)", "pressAndHold(QQuickMouseEvent*)", "pressedChanged()"})
        if (handles(item, s))
            return true;
    // An area with a drag target counts as active even without any handler.
    const QObject *drag = item->property("drag").value<QObject *>();
    return drag && drag->property("target").value<QObject *>() != nullptr;
}

// A control of its own: its inner parts (the field in a spin box) are the control.
bool wholeControl(const QQuickItem *item)
{
    for (const char *kind : {"QQuickAbstractButton", "QQuickComboBox", "QQuickSpinBox", "QQuickSlider",
                             "QQuickRangeSlider", "QQuickTumbler"})
        if (item->inherits(kind))
            return true;
    // An editable text field is a control of its own; a read-only one is not, and its children are
    // still searched.
    if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
        return !item->property("readOnly").toBool();
    return false;
}

bool seen(const QQuickItem *item)
{
    // (a mouse area's own "enabled" hides the item's)
    if (!item->isVisible() || !item->isEnabled() || !item->property("enabled").toBool() || item->width() <= 0
        || item->height() <= 0)
        return false;
    // isVisible does not reflect opacity, so an item inside any ancestor at zero opacity is
    // treated as unseen.
    for (const QQuickItem *p = item; p; p = p->parentItem())
        if (p->opacity() <= 0)
            return false;
    return true;
}

// Depth-first in child order. A whole control is listed but not entered, so its inner parts are
// not counted twice. Mouse areas are listed and also entered. An invisible child is skipped
// together with its subtree, while a disabled non-control child is still searched.
void collectClickables(QQuickItem *item, QVariantList *out)
{
    for (QQuickItem *child : item->childItems()) {
        if (!child->isVisible())
            continue;
        const bool control = wholeControl(child);
        if ((control || activeMouseArea(child)) && seen(child))
            *out << QVariant::fromValue<QObject *>(child);
        if (!control)
            collectClickables(child, out);
    }
}

bool within(const QQuickItem *item, const QQuickItem *holder)
{
    // An item counts as within itself.
    for (const QQuickItem *p = item; p; p = p->parentItem())
        if (p == holder)
            return true;
    return false;
}

// Strips the QML-generated suffix and the QQuick prefix: "QQuickButton_QMLTYPE_12" is cut at
// "_QMLTYPE_" to "QQuickButton", then becomes "Button".
QString kindOf(const QObject *object)
{
    QString kind = QString::fromLatin1(object->metaObject()->className());
    for (const char *mark : {"_QMLTYPE_", "_QML_"}) {
        const int cut = kind.indexOf(QLatin1String(mark));
        if (cut > 0)
            kind.truncate(cut);
    }
    if (kind.startsWith(QLatin1String("QQuick")))
        kind = kind.mid(6);
    return kind;
}
} // namespace

QVariantList QmlHarness::clickables(QObject *root) const
{
    QVariantList out;
    // Only descendants are collected; the root itself is never listed.
    if (auto *item = qobject_cast<QQuickItem *>(root))
        collectClickables(item, &out);
    return out;
}

QVariantList QmlHarness::unreached(QObject *root, const QVariantList &visited) const
{
    auto *top = qobject_cast<QQuickItem *>(root);
    QList<QQuickItem *> stops;
    // The stops are the visited items inside root, other than root itself. Visited items elsewhere
    // are ignored.
    for (const QVariant &v : visited) {
        auto *item = qobject_cast<QQuickItem *>(v.value<QObject *>());
        if (item && item != top && within(item, top))
            stops << item;
    }
    // One of a group (swatches side by side, made by one delegate) reached by Tab stands for
    // the others, which the arrows reach from it.
    auto sameGroup = [](const QQuickItem *a, const QQuickItem *b) {
        // Requires two distinct items under the same visual parent with exactly the same class
        // name, as items made by one delegate have.
        return a != b && a->parentItem() && a->parentItem() == b->parentItem()
               && qstrcmp(a->metaObject()->className(), b->metaObject()->className()) == 0;
    };
    QVariantList out;
    for (const QVariant &c : clickables(root)) {
        auto *control = qobject_cast<QQuickItem *>(c.value<QObject *>());
        bool reached = false;
        // A clickable counts as reached when it holds a stop, sits inside one, is a sibling of the
        // same kind, or its parent is such a sibling.
        for (QQuickItem *stop : qAsConst(stops))
            if (within(control, stop) || within(stop, control) || sameGroup(control, stop)
                || (control->parentItem() && sameGroup(control->parentItem(), stop))) {
                reached = true;
                break;
            }
        if (!reached)
            out << c;
    }
    return out;
}

QString QmlHarness::describe(QObject *object) const
{
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item)
        return object ? kindOf(object) : QStringLiteral("nothing");
    QStringList names;
    // Collects up to three names, starting at the item and walking up through named ancestors.
    // Prepending puts the outermost first, as in "settings/save".
    for (QQuickItem *p = item; p && names.size() < 3; p = p->parentItem())
        if (!p->objectName().isEmpty())
            names.prepend(p->objectName());
    QString document;
    if (QQmlContext *context = qmlContext(item))
        document = context->baseUrl().fileName();
    QString text = item->property("text").toString().simplified();
    // Long texts are cut to 29 characters plus an ellipsis, so the description stays short.
    if (text.size() > 30)
        text = text.left(29) + QChar(0x2026);
    // A result reads like "Panel.qml: settings/save Button \"Save\"". With no named items the kind
    // follows a single space.
    return (document.isEmpty() ? QString() : document + QStringLiteral(": ")) + names.join(QLatin1Char('/'))
           + QLatin1Char(' ') + kindOf(item) + (text.isEmpty() ? QString() : QStringLiteral(" \"") + text + QLatin1Char('"'));
}

// Returns the highest contrast ratio between any pixel that differs between the two grabs, inside
// the item's scene rectangle widened by margin. The ratio is (brighter + 0.05) / (darker + 0.05)
// on relative luminance: black against white gives 1.05 / 0.05 = 21. The result is 1 when nothing
// changed or the inputs cannot be compared.
double QmlHarness::strongestChange(QObject *plain, QObject *focused, QObject *object, int margin) const
{
    auto *a = qobject_cast<HarnessImage *>(plain);
    auto *b = qobject_cast<HarnessImage *>(focused);
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!a || !b || !item || a->image().size() != b->image().size())
        return 1;
    // Clipping to the image keeps the scan lines and pixel indexes inside the image when the
    // widened rectangle runs past its edges.
    const QRect area = item->mapRectToScene(item->boundingRect()).toAlignedRect()
                           .adjusted(-margin, -margin, margin, margin)
                           .intersected(a->image().rect());
    auto luminance = [](QRgb c) {
        auto f = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * f(qRed(c) / 255.0) + 0.7152 * f(qGreen(c) / 255.0) + 0.0722 * f(qBlue(c) / 255.0);
    };
    // RGB32 sets alpha to opaque, so only colour differences count as a change.
    const QImage one = a->image().convertToFormat(QImage::Format_RGB32);
    const QImage two = b->image().convertToFormat(QImage::Format_RGB32);
    double best = 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb *p = reinterpret_cast<const QRgb *>(one.constScanLine(y));
        const QRgb *q = reinterpret_cast<const QRgb *>(two.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            if (p[x] == q[x])
                continue;
            const double la = luminance(p[x]), lb = luminance(q[x]);
            best = std::max(best, (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05));
        }
    }
    return best;
}

void QmlHarness::steadyCursor()
{
    // A flash time of zero stops the text cursor from blinking, so grabs taken at different
    // moments match.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
}

void QmlHarness::prepareApplication()
{
    testsupport::initTestApplication();
    // The organization domain is part of what locates the QSettings store that setSetting and the
    // program share.
    QCoreApplication::setOrganizationDomain(QStringLiteral("sorvane.example"));
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // A fixed 16-pixel font keeps layouts and grabs independent of the desktop's font size.
    font.setPixelSize(16);
    QApplication::setFont(font);
}

QObject *QmlHarness::providerImage(const QString &id)
{
    QSize size;
    // This request goes through the wrapper, so it applies solid areas and is logged in
    // requestedIds like any request the view makes.
    QImage served = m_provider->requestImage(id, &size, QSize());
    auto *image = new HarnessImage(served.convertToFormat(QImage::Format_ARGB32));
    QQmlEngine::setObjectOwnership(image, QQmlEngine::JavaScriptOwnership);
    return image;
}

// An empty string means the grab matches. Otherwise the text describes the first difference in row
// order. Only pixels that are fully opaque in the served image are compared, and only on their
// colour channels.
QString QmlHarness::differenceFromProvider(QObject *grabbed, const QString &id)
{
    auto *shot = qobject_cast<HarnessImage *>(grabbed);
    if (!shot)
        return QStringLiteral("nothing grabbed");
    QSize size;
    const QImage served = m_provider->requestImage(id, &size, QSize()).convertToFormat(QImage::Format_ARGB32);
    const QImage seen = shot->image().convertToFormat(QImage::Format_ARGB32);
    if (served.isNull())
        return QStringLiteral("the provider serves no picture");
    if (served.size() != seen.size())
        return QStringLiteral("size %1x%2 shown, %3x%4 served")
            .arg(seen.width()).arg(seen.height()).arg(served.width()).arg(served.height());
    for (int y = 0; y < served.height(); ++y) {
        for (int x = 0; x < served.width(); ++x) {
            const QRgb want = served.pixel(x, y);
            if (qAlpha(want) != 255)
                continue;
            const QRgb got = seen.pixel(x, y);
            if (qRgb(qRed(got), qGreen(got), qBlue(got)) != qRgb(qRed(want), qGreen(want), qBlue(want)))
                return QStringLiteral("pixel (%1, %2): %3 shown, %4 served")
                    .arg(x).arg(y).arg(QColor(got).name(), QColor(want).name());
        }
    }
    return QString();
}

bool QmlHarness::startFakeDownload()
{
    // Outside a private network no fake server is started and the call reports false.
    if (!testsupport::inPrivateNetwork())
        return false;
    const QString root = sandboxFile(QStringLiteral("served/"));
    QDir().mkpath(root);
    // A peer that is still running is reused, and DownloadServer is written again in case a test
    // changed it.
    if (m_fakeDownload && m_fakeDownload->running()) {
        QSettings().setValue(QStringLiteral("DownloadServer"),
                             QStringLiteral("127.0.0.1:%1").arg(m_fakeDownload->ready().value("port").toInt()));
        return true;
    }
    m_fakeDownload = std::make_shared<testsupport::PeerProcess>();
    // The new peer gets the manager's download service key and the served folder, and the program
    // is pointed at the port the peer reported as ready.
    const QString key = m_manager->downloadServiceKey();
    if (!m_fakeDownload->start(QStringLiteral("fakedownload.py"), {"--key", key, "--root", root}))
        return false;
    QSettings().setValue(QStringLiteral("DownloadServer"),
                         QStringLiteral("127.0.0.1:%1").arg(m_fakeDownload->ready().value("port").toInt()));
    return true;
}

bool QmlHarness::serveDownload(const QString &relative, const QString &text)
{
    // The relative path is appended to the served folder as it is: "a/b.txt" becomes
    // <sandbox>/served/a/b.txt, and missing folders are created.
    const QString path = sandboxFile(QStringLiteral("served/")) + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}

bool QmlHarness::serveDownloadCopy(const QString &relative, const QString &sourcePath)
{
    const QString path = sandboxFile(QStringLiteral("served/")) + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QFile::copy does not overwrite an existing file, so any old copy is removed first.
    QFile::remove(path);
    return QFile::copy(sourcePath, path);
}

QStringList QmlHarness::fakeDownloadRequests()
{
    QStringList out;
    if (!m_fakeDownload)
        return out;
    // Each line the peer printed with a "request" key contributes its request text, in the order
    // printed.
    for (const QJsonValue &v : m_fakeDownload->linesWith(QStringLiteral("request"), 0, 0))
        out << v.toObject().value(QStringLiteral("request")).toString();
    return out;
}

void QmlHarness::fakeDownloadFault(const QVariantMap &order)
{
    if (!m_fakeDownload)
        return;
    // Counts the control lines seen so far, then waits for one more after sending, so the call
    // returns only after the peer has answered the order.
    const int seen = m_fakeDownload->linesWith(QStringLiteral("control"), 0, 0).size();
    m_fakeDownload->send(QJsonObject::fromVariantMap(order));
    m_fakeDownload->linesWith(QStringLiteral("control"), seen + 1);
}

// --- registration: the fake SMS endpoint and the fake cloud ------------------------------

namespace {
// The SMS account the fake endpoint checks every request against.
const char *const kSmsKey = "abcdefghijklmnopqrstuvwxyz012345";
const char *const kSmsSecretId = "AKID0123456789ABCDEFGHIJKLMNOPQRSTUV";
const char *const kSmsAppId = "1400000000";
const char *const kSmsTemplateId = "123456";
} // namespace

bool QmlHarness::startFakeSms()
{
    if (!testsupport::inPrivateNetwork())
        return false;
    // A running peer is reused. A new one is given the same credentials this harness stores below,
    // so the program's requests carry what the peer checks.
    if (!m_fakeSms || !m_fakeSms->running()) {
        const QString folder = sandboxFile(QStringLiteral("fakesms"));
        QDir().mkpath(folder);
        m_fakeSms = std::make_shared<testsupport::PeerProcess>();
        if (!m_fakeSms->start(QStringLiteral("fakesms.py"),
                              {"--key", kSmsKey, "--secret-id", kSmsSecretId, "--app-id", kSmsAppId,
                               "--template-id", kSmsTemplateId, "--sign", QStringLiteral("Sorvane"),
                               "--folder", folder}))
            return false;
    }
    // The settings are written on every call, pointing the program at the peer's URL and CA file.
    QSettings s;
    s.setValue(QStringLiteral("SmsEndpoint"), m_fakeSms->ready().value("url").toString());
    s.setValue(QStringLiteral("SmsSecretId"), kSmsSecretId);
    s.setValue(QStringLiteral("SmsSecretKey"), kSmsKey);
    s.setValue(QStringLiteral("SmsAppId"), kSmsAppId);
    s.setValue(QStringLiteral("SmsTemplateId"), kSmsTemplateId);
    s.setValue(QStringLiteral("SmsSignName"), QStringLiteral("Sorvane"));
    s.setValue(QStringLiteral("SmsCaFile"), m_fakeSms->ready().value("ca").toString());
    return true;
}

QVariantList QmlHarness::fakeSmsRequests()
{
    QVariantList out;
    if (!m_fakeSms)
        return out;
    for (const QJsonValue &v : m_fakeSms->linesWith(QStringLiteral("params"), 0, 0)) {
        const QJsonObject line = v.toObject();
        const QJsonObject params = line.value("params").toObject();
        // Each logged request becomes the first phone number and first template parameter it
        // carried, with the peer's signature verdict and its list of problems.
        out << QVariantMap{{"phone", params.value("PhoneNumberSet.0").toString()},
                           {"code", params.value("TemplateParamSet.0").toString()},
                           {"signatureOk", line.value("signature_ok").toBool()},
                           {"problems", line.value("problems").toArray().toVariantList()}};
    }
    return out;
}

void QmlHarness::fakeSmsVariant(const QString &variant, const QString &message, double delay)
{
    if (!m_fakeSms)
        return;
    // The same acknowledgement wait as fakeDownloadFault: one more control line after the order
    // was sent.
    const int seen = m_fakeSms->linesWith(QStringLiteral("control"), 0, 0).size();
    m_fakeSms->send({{"variant", variant}, {"message", message}, {"delay", delay}});
    m_fakeSms->linesWith(QStringLiteral("control"), seen + 1);
}

QVariantList QmlHarness::fakeCloudProblems()
{
    // Empty when no fake cloud is running.
    return m_fakeCloud ? m_fakeCloud->problems().toVariantList() : QVariantList();
}

void QmlHarness::answerFileChooser(const QStringList &paths)
{
    // The paths are captured by copy; the request's details are ignored, and each request is
    // counted in m_chooserRequests.
    KAVFileChooser::setAnswer([this, paths](const KAVFileChooser::Request &) {
        ++m_chooserRequests;
        return paths;
    });
}

void QmlHarness::useRealFileChooser()
{
    // Clearing the answer lets the program's own chooser open again.
    KAVFileChooser::setAnswer({});
}

bool QmlHarness::startAside(const QString &program, const QStringList &args)
{
    // The process is detached: it is neither waited for nor owned, and only its start is reported.
    return QProcess::startDetached(program, args);
}

QStringList QmlHarness::shownWidgetWindows() const
{
    QStringList shown;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        // Visible top-level widgets are listed by objectName, or by class name when they have
        // none.
        if (w->isVisible())
            shown << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    }
    return shown;
}

QStringList QmlHarness::currentSensorEntries() const
{
    // Empty when there is no manager or no current item. Otherwise the item's sensor class list is
    // returned after passing through updateSensorPara.
    KAVInfo *item = m_manager ? m_manager->currentInfo() : nullptr;
    if (!item)
        return {};
    QStringList entries = item->sensorClassList();
    item->updateSensorPara(entries);
    return entries;
}

QString QmlHarness::dialDateLine(int style, const QString &isoDate) const
{
    // A standalone dial, so the program's own items are untouched.
    KAVInfo dial(KAVInfo::Dial, 2);
    dial.setDialDateStyle(style);
    // The clock is fixed at noon of the given date for the layout only, then reset before
    // returning, so later code sees real time.
    KAVClock::setFixed(QDateTime(QDate::fromString(isoDate, Qt::ISODate), QTime(12, 0)));
    LEDImageDrawer drawer(false);
    drawer.calculateLayout(&dial, 128, 128, 0);
    KAVClock::reset();
    return drawer.dialDateText;
}

QString QmlHarness::sandboxFile(const QString &name) const
{
    // Every sandbox path comes from SORVANE_TEST_SANDBOX, or from the temp folder when that is
    // unset.
    return QDir(qEnvironmentVariable("SORVANE_TEST_SANDBOX", QDir::tempPath())).filePath(name);
}

QString QmlHarness::makePicture(const QString &name, int width, int height, const QColor &colour)
{
    const QString folder = QDir(qEnvironmentVariable("SORVANE_TEST_SANDBOX", QDir::tempPath()))
                               .filePath(QStringLiteral("pictures"));
    QDir().mkpath(folder);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = QDir(folder).filePath(name);
    // QImage::save picks the file format from the name's suffix. On failure the result is an empty
    // string.
    return image.save(path) ? path : QString();
}

QString QmlHarness::makeFile(const QString &name, const QString &hex)
{
    QFile f(sandboxFile(name));
    // The hex text is decoded to raw bytes. An open or write failure gives an empty string;
    // otherwise the file's full path is returned.
    if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray::fromHex(hex.toLatin1())) < 0)
        return QString();
    return f.fileName();
}

QString QmlHarness::makeGif(const QString &name, int width, int height, int frames)
{
    const QString folder = QDir(qEnvironmentVariable("SORVANE_TEST_SANDBOX", QDir::tempPath()))
                               .filePath(QStringLiteral("pictures"));
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    QProcess ffmpeg;
    // Generates a test pattern at 10 frames per second, limited to the requested frame count.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("testsrc=size=%1x%2:rate=10").arg(width).arg(height),
                  QStringLiteral("-frames:v"), QString::number(frames), path});
    // An empty string when the tool is not found, runs longer than 30 seconds, or exits with an
    // error.
    if (!ffmpeg.waitForFinished(30000) || ffmpeg.exitCode() != 0)
        return QString();
    return path;
}

QString QmlHarness::runPeer(const QString &script, const QStringList &args, const QString &input)
{
    bool ok = false;
    const QByteArray out = testsupport::runPeer(script, args, input.toUtf8(), &ok);
    // A failed run returns the text "FAILED" instead of the output.
    return ok ? QString::fromUtf8(out) : QStringLiteral("FAILED");
}

void QmlHarness::openLink(const QUrl &url)
{
    // Every link the program opens is kept in order, and none reaches a browser.
    m_links.append(url.toString());
}

void QmlHarness::setBrowserPresent(bool present)
{
    // A handler without such a member takes no link: the desktop reports that it opened
    // nothing, as it does where no browser is installed.
    const char *member = present ? "openLink" : "noBrowserOnThisDesktop";
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, member);
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, member);
}

// --- warnings ---------------------------------------------------------------------------

namespace qmlwarnings {
namespace {
QMutex &mutex()
{
    // Function-local statics are built on their first call, so the message handler can use them
    // whenever it first runs.
    static QMutex m;
    return m;
}
QStringList &store()
{
    static QStringList s;
    return s;
}
// The handler in place before ours; every message is still passed on to it.
QtMessageHandler previousHandler = nullptr;

// What a warning the program printed holds: a document of its own named, or one of the
// engine's and the controls' complaints wherever they come from.
const char *const kMarks[] = {"qrc:/", "cannot find any window", "is not defined", "is not a function",
                              "Unable to assign", "QString::arg: Argument missing", "Binding loop",
                              "polish() loop", "recursive rearrange", "TypeError", "ReferenceError"};

struct Allowance
{
    QString text;
    QString reason;
};

// The warnings the tests let pass (tests/support/allowed-warnings.txt): "<text> | <reason>"
// per line. A line that gives no reason is itself a fault, reported once.
const QVector<Allowance> &allowances()
{
    // Built once, on first use. When the file cannot be read, no warning is allowed.
    static const QVector<Allowance> list = [] {
        QVector<Allowance> out;
        QFile file(QStringLiteral(SORVANE_SOURCE_DIR "/tests/support/allowed-warnings.txt"));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return out;
        int number = 0;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            ++number;
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            // Splits at the first " | ": "Binding loop on x | known issue" gives text "Binding
            // loop on x" and reason "known issue". A line without a bar has no reason.
            const int bar = line.indexOf(QLatin1String(" | "));
            const QString text = bar < 0 ? line : line.left(bar).trimmed();
            const QString reason = bar < 0 ? QString() : line.mid(bar + 3).trimmed();
            if (text.isEmpty() || reason.isEmpty()) {
                // Written straight into the store, not through add, so allowances cannot hide it.
                // Because the list is built once, it is reported once.
                QMutexLocker lock(&mutex());
                store().append(QStringLiteral("allowed-warnings.txt line %1 names no reason: %2").arg(number).arg(line));
                continue;
            }
            out.append({text, reason});
        }
        return out;
    }();
    return list;
}

bool allowed(const QString &text)
{
    // A warning is let pass when it contains an allowed text anywhere.
    for (const Allowance &a : allowances())
        if (text.contains(a.text))
            return true;
    return false;
}

bool marked(const QString &text)
{
    for (const char *mark : kMarks)
        if (text.contains(QLatin1String(mark)))
            return true;
    // the engine's own report on a document of a test
    return text.startsWith(QLatin1String("file:")) || text.startsWith(QLatin1String("<Unknown File>"));
}

// A polish loop is reported again at every frame and the window never draws nor answers
// again: the run ends at once, naming the test and the loop, rather than at the time-out.
[[noreturn]] void endOnPolishLoop(const QString &text)
{
    const char *function = QTest::currentTestFunction();
    const char *tag = QTest::currentDataTag();
    // std::_Exit flushes no stdio buffers and runs no destructors or exit handlers, so both
    // streams are flushed explicitly.
    fflush(stdout);
    fprintf(stderr, "FAIL!  : %s(%s) a layout loop: the window would stop answering\n   %s\n",
            function ? function : "(outside a test)", tag ? tag : "", qPrintable(text));
    // add calls this before taking the store's lock, so collected() can take the lock here without
    // deadlocking.
    const QStringList before = collected();
    for (const QString &w : before)
        fprintf(stderr, "   earlier warning: %s\n", qPrintable(w));
    fflush(stderr);
    std::_Exit(1);
}

void add(const QString &text)
{
    // Checked before the allowances, so no allowance can let a polish loop pass.
    if (text.contains(QLatin1String("polish() loop")))
        endOnPolishLoop(text);
    if (allowed(text))
        return;
    QMutexLocker lock(&mutex());
    // Each distinct text is stored once, in the order it first arrived.
    if (!store().contains(text))
        store().append(text);
}

// Every warning that reaches the message log while no test logs it (before the first test
// and after the last, as the windows and the engine go): one that bears a mark, or a
// console warning of one of the program's documents.
void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Debug and info messages are never collected. Others count when they bear a mark or come from
    // a qrc document.
    if (type != QtDebugMsg && type != QtInfoMsg
        && (marked(message) || (context.file && qstrncmp(context.file, "qrc:", 4) == 0)))
        add(message);
    if (previousHandler)
        previousHandler(type, context, message);
}
} // namespace

void installMessageHandler()
{
    // Keeps the previous handler so that output still goes where it went before.
    previousHandler = qInstallMessageHandler(handler);
}

void watch(QQmlEngine *engine)
{
    // The engine is the connection's context, so the connection ends when the engine is destroyed.
    // Warning, critical and fatal errors are collected, but not informational ones.
    QObject::connect(engine, &QQmlEngine::warnings, engine, [](const QList<QQmlError> &errors) {
        for (const QQmlError &e : errors)
            if (e.messageType() == QtWarningMsg || e.messageType() == QtCriticalMsg
                || e.messageType() == QtFatalMsg)
                add(e.toString());
    });
}

void readTestLog(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    // A QtTest line such as "QWARN  : tst_X::f() some text" gives "some text" as the second
    // capture. Only captured texts that bear a mark are added.
    static const QRegularExpression line(QStringLiteral("^(QWARN|QCRITICAL|QFATAL|QSYSTEM) *: \\S+ (.*)$"));
    while (!file.atEnd()) {
        const QRegularExpressionMatch m = line.match(QString::fromUtf8(file.readLine()).trimmed());
        if (m.hasMatch() && marked(m.captured(2)))
            add(m.captured(2));
    }
}

QStringList collected()
{
    // Loading the allowances first puts any complaints about the allowance file into the store
    // before it is read.
    allowances();
    QMutexLocker lock(&mutex());
    return store();
}

void clear()
{
    QMutexLocker lock(&mutex());
    store().clear();
}
} // namespace qmlwarnings

QString QmlHarness::environment(const QString &name) const
{
    // An unset variable gives an empty string.
    return QString::fromLocal8Bit(qgetenv(name.toLocal8Bit().constData()));
}

QString QmlHarness::readTextFile(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

bool QmlHarness::writeTextFile(const QString &path, const QString &text)
{
    QFile file(path);
    const QByteArray bytes = text.toUtf8();
    // Succeeds only when every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

void QmlHarness::limitFileSize(qint64 bytes)
{
    static struct rlimit original;
    static bool limited = false;
    // The first limiting call records the original limit and ignores SIGXFSZ, so a write past the
    // limit fails instead of ending the process.
    if (!limited) {
        getrlimit(RLIMIT_FSIZE, &original);
        std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead of ending us
    }
    struct rlimit limit = original;
    if (bytes >= 0)
        limit.rlim_cur = rlim_t(bytes);
    // A negative size restores the original limit and clears the flag, so the next limiting call
    // records the limit again. For example, limitFileSize(1024) caps files at 1024 bytes, and
    // limitFileSize(-1) lifts the cap.
    limited = bytes >= 0;
    setrlimit(RLIMIT_FSIZE, &limit);
}

void QmlHarness::queueKeys(int key, int count)
{
    QWindow *window = QGuiApplication::focusWindow();
    if (!window)
        return;
    for (int i = 0; i < count; ++i) {
        // Events are posted, not sent, so they arrive in order once the event loop runs and the
        // call returns before any is handled. With no focus window, nothing is queued.
        QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
        QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
    }
}

void QmlHarness::setSystemCountry(const QString &code)
{
    QLocale::Country country = QLocale::AnyCountry;
    const auto all = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyCountry);
    // Takes the first locale whose name ends in "_" plus the code: "DE" matches "de_DE". An empty
    // or unmatched code leaves AnyCountry.
    for (const QLocale &l : all)
        if (!code.isEmpty() && l.name().endsWith(QLatin1Char('_') + code)) {
            country = l.country();
            break;
        }
    m_manager->setSystemCountry(country);
}

bool QmlHarness::startFakeCard(const QString &scenarioJson, const QString &tag, const QStringList &ourAddresses)
{
    m_fakeCard = std::make_shared<testsupport::FakeCard>();
    QString error;
    // Invalid scenario JSON parses as an empty object. Any start error is logged as a warning.
    const bool ok = m_fakeCard->start(QJsonDocument::fromJson(scenarioJson.toUtf8()).object(), tag, ourAddresses, &error);
    if (!ok)
        qWarning("fake card: %s", qPrintable(error));
    return ok;
}

QVariantList QmlHarness::fakeCardReceived(const QString &transport)
{
    return m_fakeCard ? m_fakeCard->received(transport).toVariantList() : QVariantList();
}

QVariantList QmlHarness::fakeCardConnections()
{
    QVariantList out;
    if (!m_fakeCard)
        return out;
    // Only log entries whose event is "connect" are returned, each as a map.
    for (const QJsonValue &v : m_fakeCard->log())
        if (v.toObject().value("event").toString() == QLatin1String("connect"))
            out << v.toObject().toVariantMap();
    return out;
}

void QmlHarness::clearFakeCard()
{
    if (m_fakeCard)
        m_fakeCard->ask({{"op", "clear"}});
}

bool QmlHarness::setFakeCardFault(int card, const QVariantMap &fault)
{
    // False when no fake card exists or the card refuses the setting.
    return m_fakeCard && m_fakeCard->setFault(card, QJsonObject::fromVariantMap(fault));
}

void QmlHarness::stopFakeCard()
{
    if (m_fakeCard)
        m_fakeCard->stop();
    m_fakeCard.reset();
}

bool QmlHarness::startPingProbe(QObject *window)
{
    // Any earlier probe is stopped before a new one is tried.
    stopPingProbe();
    auto *w = qobject_cast<QWindow *>(window);
#ifdef SORVANE_PING_PROBE
    const QString probe = QStringLiteral(SORVANE_PING_PROBE);
#else
    const QString probe;
#endif
    // Runs only on the xcb platform, and only when a probe program is compiled in.
    if (!w || probe.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    m_pingLog = sandboxFile(QStringLiteral("pings.log"));
    QFile::remove(m_pingLog);
    m_pingProbe = std::make_shared<QProcess>();
    m_pingProbe->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The probe gets the window id, the log path and the ping interval of 10 ms.
    m_pingProbe->start(probe, {QString::number(w->winId()), m_pingLog, QStringLiteral("10")});
    // The probe's first output within 10 seconds counts as a sign that it runs. Otherwise it is
    // stopped and the call fails.
    if (!m_pingProbe->waitForReadyRead(10000)) {
        stopPingProbe();
        return false;
    }
    return true;
}

double QmlHarness::pingMark() const
{
    // the monotonic clock the probe stamps its pings with
    QElapsedTimer now;
    now.start();
    // A freshly started timer's reference is now, so this is the current monotonic time in
    // milliseconds.
    return double(now.msecsSinceReference());
}

namespace {
// The probe's lines: sequence, sent (monotonic ms), answer time (ms).
struct PingLine
{
    double sent;
    double took;
};
QVector<PingLine> pingLines(const QString &path)
{
    QVector<PingLine> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    // Lines with fewer than three fields, such as the empty piece after the last newline, are
    // skipped, and the sequence field is not used.
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> p = line.split(' ');
        if (p.size() >= 3)
            out.append({p.at(1).toDouble(), p.at(2).toDouble()});
    }
    return out;
}
} // namespace

double QmlHarness::pingWorst(double sinceMs, double untilMs) const
{
    const QVector<PingLine> lines = pingLines(m_pingLog);
    // -1 means no ping has been logged yet.
    if (lines.isEmpty())
        return -1;
    double worst = 0;
    // A negative untilMs leaves the end of the window open.
    for (const PingLine &l : lines)
        if (l.sent >= sinceMs && (untilMs < 0 || l.sent <= untilMs))
            worst = qMax(worst, l.took);
    // pings sent after the last answer have waited since then (one every 10 ms)
    if (untilMs < 0 && m_pingProbe && m_pingProbe->state() == QProcess::Running)
        worst = qMax(worst, pingMark() - qMax(sinceMs, lines.last().sent + 10));
    return worst;
}

int QmlHarness::pingCount(double sinceMs) const
{
    int n = 0;
    for (const PingLine &l : pingLines(m_pingLog))
        if (l.sent >= sinceMs)
            ++n;
    return n;
}

// Each late ping is written as offset+answer time: sent at 1250 with since at 1000 and an answer
// of 73 ms gives "250+73".
QString QmlHarness::pingLate(double sinceMs, double overMs) const
{
    QStringList out;
    for (const PingLine &l : pingLines(m_pingLog))
        if (l.sent >= sinceMs && l.took > overMs)
            out << QStringLiteral("%1+%2").arg(l.sent - sinceMs, 0, 'f', 0).arg(l.took, 0, 'f', 0);
    return out.join(QLatin1Char(' '));
}

void QmlHarness::stopPingProbe()
{
    if (!m_pingProbe)
        return;
    // Asks the probe to end, kills it after five seconds, then waits again so it is reaped before
    // the process object is released.
    if (m_pingProbe->state() != QProcess::NotRunning) {
        m_pingProbe->terminate();
        if (!m_pingProbe->waitForFinished(5000))
            m_pingProbe->kill();
        m_pingProbe->waitForFinished(5000);
    }
    m_pingProbe.reset();
}

bool QmlHarness::startFakeCloud(const QString &scenarioJson)
{
    // Any earlier fake cloud is stopped first, so only one runs.
    stopFakeCloud();
    m_fakeCloud = std::make_shared<testsupport::FakeCloud>();
    QString error;
    if (!m_fakeCloud->start(QJsonDocument::fromJson(scenarioJson.toUtf8()).object(), &error)) {
        qWarning("fake cloud: %s", qPrintable(error));
        // On failure the pointer is cleared, so the query methods report nothing rather than
        // reading a dead peer.
        m_fakeCloud.reset();
        return false;
    }
    // The program is pointed at the fake cloud's address only after it started.
    m_manager->setCloudServerIP(m_fakeCloud->address());
    return true;
}

QString QmlHarness::fakeCloudAddress() const
{
    return m_fakeCloud ? m_fakeCloud->address() : QString();
}

QVariantList QmlHarness::fakeCloudReceived(const QString &request)
{
    return m_fakeCloud ? m_fakeCloud->received(request).toVariantList() : QVariantList();
}

bool QmlHarness::scriptFakeCloud(const QString &request, const QString &answerJson)
{
    // False when no fake cloud runs; invalid answer JSON is sent as an empty object.
    return m_fakeCloud && m_fakeCloud->script(request, QJsonDocument::fromJson(answerJson.toUtf8()).object());
}

bool QmlHarness::faultFakeCloud(const QString &kind)
{
    return m_fakeCloud && m_fakeCloud->fault(kind);
}

QString QmlHarness::fakeCloudUnansweredAddress()
{
    return m_fakeCloud ? m_fakeCloud->unansweredAddress() : QString();
}

void QmlHarness::setConnectMs(int ms)
{
    KAVTimings t = KAVTimings::current();
    // Zero or a negative value restores the default from a default-constructed KAVTimings, so
    // setConnectMs(0) undoes an earlier override. The same holds for the setters that follow.
    t.connectMs = ms > 0 ? ms : KAVTimings().connectMs;
    KAVTimings::set(t);
}

void QmlHarness::setTransferReplyMs(int ms)
{
    KAVTimings t = KAVTimings::current();
    t.transferReplyMs = ms > 0 ? ms : KAVTimings().transferReplyMs;
    KAVTimings::set(t);
}

void QmlHarness::setCloudAnswerMs(int ms)
{
    KAVTimings t = KAVTimings::current();
    t.cloudAnswerMs = ms > 0 ? ms : KAVTimings().cloudAnswerMs;
    KAVTimings::set(t);
}

void QmlHarness::setSmsAnswerMs(int ms)
{
    KAVTimings t = KAVTimings::current();
    t.smsAnswerMs = ms > 0 ? ms : KAVTimings().smsAnswerMs;
    KAVTimings::set(t);
}

void QmlHarness::setDownloadAnswerMs(int ms)
{
    KAVTimings t = KAVTimings::current();
    t.downloadAnswerMs = ms > 0 ? ms : KAVTimings().downloadAnswerMs;
    KAVTimings::set(t);
}

void QmlHarness::setProtocolWaits(const QVariantMap &ms)
{
    // each wait by its name in the table; 0 gives it back its own value
    KAVTimings t = KAVTimings::current();
    const KAVTimings own;
    const struct { const char *name; int KAVTimings::*field; } waits[] = {
        {"connectMs", &KAVTimings::connectMs}, {"writeMs", &KAVTimings::writeMs},
        {"replyMs", &KAVTimings::replyMs}, {"transferReplyMs", &KAVTimings::transferReplyMs},
        {"headerReplyMs", &KAVTimings::headerReplyMs}, {"finalReplyMs", &KAVTimings::finalReplyMs},
        {"blockLimitMs", &KAVTimings::blockLimitMs},
        {"pieceWaitMs", &KAVTimings::pieceWaitMs}};
    // Unknown names only produce a warning. Known names take their value, or their default when
    // the value is not positive, and all changes are applied together at the end.
    for (auto it = ms.cbegin(); it != ms.cend(); ++it) {
        bool known = false;
        for (const auto &w : waits) {
            if (it.key() != QLatin1String(w.name))
                continue;
            known = true;
            const int v = it.value().toInt();
            t.*(w.field) = v > 0 ? v : own.*(w.field);
        }
        if (!known)
            qWarning("setProtocolWaits: no wait named %s", qPrintable(it.key()));
    }
    KAVTimings::set(t);
}

QString QmlHarness::addFakeDrive(const QString &name)
{
    // The folder is created under the drive root, and an empty string is returned when it cannot
    // be made.
    const QString path = QDir(m_driveRoot).filePath(QStringLiteral("media/operator/") + name);
    if (!QDir().mkpath(path))
        return QString();
    // Each name is listed once, and the drive provider reports every listed name on its next call.
    if (!m_fakeDrives.contains(name))
        m_fakeDrives << name;
    return path;
}

void QmlHarness::stopFakeCloud()
{
    // Stops the peer before dropping the pointer, so no fake cloud keeps running after this call.
    if (m_fakeCloud)
        m_fakeCloud->stop();
    m_fakeCloud.reset();
}
