#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QProcess>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QQuickImageProvider>
#include <QSet>
#include <QStringList>
#include <QTranslator>
#include <QUrl>

#include <memory>

#include "support/FakeCard.h"
#include "support/FakeCloud.h"
#include "support/PeerProcess.h"

class LEDImageProvider;
class LEDPreviewWork;
class LEDManager;
class QQmlEngine;

// The "ledimage" provider of the tests: hands every request to the program's provider
// and records the id asked for. When solid previews are on, an area preview comes back
// filled with the colour of its area index, so a grab shows where the canvas put each area.
class HarnessImageProvider : public QQuickImageProvider
{
public:
    explicit HarnessImageProvider(LEDPreviewWork *work = nullptr);
    ~HarnessImageProvider() override;
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    QStringList requestedIds() const;
    void clearRequestedIds();
    void setSolidAreas(bool on);
    // The work of the program now running (a restart makes a new one).
    void setPreviewWork(LEDPreviewWork *work);

    // The colour of area index i in solid mode (a fixed palette, repeated).
    static QColor areaColor(int index);
    // The area index of a preview id ("screen-K)SP(V-program-K)SP(V-area-K)SP(V-item…"),
    // or -1 for any other id (split thumbnails).
    static int areaIndexOf(const QString &id);

private:
    std::unique_ptr<LEDImageProvider> m_real;
    mutable QMutex m_mutex;
    QStringList m_ids;
    bool m_solid = false;
};

// A grabbed picture as QML tests read it.
class HarnessImage : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int width READ width CONSTANT)
    Q_PROPERTY(int height READ height CONSTANT)
public:
    explicit HarnessImage(QImage image) : m_image(std::move(image)) {}
    const QImage &image() const { return m_image; }
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    // The colour at (x, y); an invalid colour outside the picture.
    Q_INVOKABLE QColor pixel(int x, int y) const;
    Q_INVOKABLE bool save(const QString &path) const { return m_image.save(path); }

private:
    QImage m_image;
};

// The object QML tests reach as "harness": what the program did outside QML (pictures
// asked for, links opened, quitting) and the fakes a test can choose.
class QmlHarness : public QObject
{
    Q_OBJECT
public:
    // Makes the real LEDManager for engine and publishes it with the harness, the program's
    // QML types, the image provider and the resources. firstRun leaves the service
    // agreement unaccepted, so the first-run popup shows.
    static QmlHarness *install(QQmlEngine *engine, bool firstRun = false);
    // The application as the program sets it up: names, domain, the general font at 16 px.
    static void prepareApplication();
    ~QmlHarness() override;

    LEDManager *manager() const { return m_manager; }
    HarnessImageProvider *provider() const { return m_provider; }

    // Image ids requested from "ledimage" since the start or the last clear.
    Q_INVOKABLE QStringList requestedImages() const;
    Q_INVOKABLE void clearRequestedImages();
    Q_INVOKABLE void setSolidAreaPreviews(bool on);
    Q_INVOKABLE QColor areaColor(int index) const;

    // Video items opened from now on get a fake reader with these properties; frame n is
    // a plain picture whose red channel is n modulo 256.
    Q_INVOKABLE void useFakeVideo(int frameCount, int frameRate, int width = 64, int height = 32);
    Q_INVOKABLE void useBuiltInVideoReader();

    // File choosers answer with these paths from now on (an empty list: cancelled, as at
    // the start, so no test ever waits on a dialog); requests are counted.
    Q_INVOKABLE void answerFileChooser(const QStringList &paths);
    Q_INVOKABLE int fileChooserRequests() const { return m_chooserRequests; }
    // File choosers show the program's own dialog from now on (an end-to-end test types into
    // it through the X server); answerFileChooser gives the answers back to the test.
    Q_INVOKABLE void useRealFileChooser();
    // Starts a program aside, not waited for (xdotool typing into a dialog the program waits
    // on meanwhile); false when it could not start.
    Q_INVOKABLE bool startAside(const QString &program, const QStringList &args);
    // The widget windows on the screen now (dialogs, completion lists), each by its object
    // name or else its class name.
    Q_INVOKABLE QStringList shownWidgetWindows() const;
    // A path for a file of that name in the test's sandbox.
    Q_INVOKABLE QString sandboxFile(const QString &name) const;
    // The current item's sensor entries as the item itself reads them (what the renderers use).
    Q_INVOKABLE QStringList currentSensorEntries() const;
    // The date line a dial of that date style draws on that day (ISO date), as the drawer
    // lays it out.
    Q_INVOKABLE QString dialDateLine(int style, const QString &isoDate) const;
    // A plain picture file of that size and colour in the sandbox; its path.
    Q_INVOKABLE QString makePicture(const QString &name, int width, int height, const QColor &colour);
    // A file of the bytes written in hexadecimal in the sandbox; its path (empty on failure).
    Q_INVOKABLE QString makeFile(const QString &name, const QString &hex);
    // An animated GIF of frames frames made by ffmpeg (empty when ffmpeg failed).
    Q_INVOKABLE QString makeGif(const QString &name, int width, int height, int frames);
    // Runs a peer of tests/peers with the arguments and standard input; its standard
    // output, or "FAILED" when it did not end well.
    Q_INVOKABLE QString runPeer(const QString &script, const QStringList &args, const QString &input = QString());

    // "http" and "https" links the program asked the desktop to open.
    Q_INVOKABLE QStringList openedLinks() const { return m_links; }
    Q_INVOKABLE void clearOpenedLinks() { m_links.clear(); }
    // false: the desktop has no browser, and opening a link fails (nothing starts either way)
    Q_INVOKABLE void setBrowserPresent(bool present);

    // What an item shows on the screen, as its window drew it (the offscreen platform's
    // windows give no picture to Quick Test's grabImage). Null when it is in no window.
    Q_INVOKABLE QObject *grab(QObject *item);
    // How many popups have been made under an object (its children, theirs, ...), found
    // without asking a control for its popup, which would make it.
    Q_INVOKABLE int madePopups(QObject *object) const;
    // The popups made under an object (its children, theirs, ...), leaving out the lists of
    // combo boxes and the tool tips, which are parts of their controls.
    Q_INVOKABLE QVariantList popupsUnder(QObject *object) const;
    // The popup that holds a popup (a question of a picker, a menu of the drawer): open first.
    Q_INVOKABLE QObject *hostPopup(QObject *popup) const;

    // --- the keyboard sweep ---
    // The controls under root that a click can use: buttons, check boxes, lists, sliders,
    // fields that take text, and every mouse area that does something when pressed (a press,
    // click or hold handler, or a drag target). Only what is shown and enabled, with a size.
    Q_INVOKABLE QVariantList clickables(QObject *root) const;
    // Of those, the ones Tab (or the arrows of a stop that holds them) never reached: a
    // control is reached when the keys were on it, on something inside it, or on a stop around
    // it below root.
    Q_INVOKABLE QVariantList unreached(QObject *root, const QVariantList &visited) const;
    // A control named for a person reading a list: its document, the object names on the way
    // down to it, its kind and its text, e.g. "ImageProperty.qml: imageProperty/addPicture
    // MouseArea".
    Q_INVOKABLE QString describe(QObject *item) const;
    // The strongest contrast ratio (1 to 21) between what two pictures of the whole window
    // show around item, margin pixels wide: what the focus changed there.
    Q_INVOKABLE double strongestChange(QObject *plain, QObject *focused, QObject *item, int margin = 4) const;
    // The text cursor drawn without blinking (a blink caught in its dark phase shows no focus).
    Q_INVOKABLE void steadyCursor();

    // Asks the item's window for a frame and waits until it is drawn (at most timeoutMs):
    // what a change laid out and polished is then on the screen. False when none came.
    Q_INVOKABLE bool drawn(QObject *item, int timeoutMs = 3000);
    // The QML engine's warnings of this run so far (each once), which fail it at its end.
    Q_INVOKABLE QStringList engineWarnings() const;

    // The lines of a panel as a reader meets them: each item that a Column, a column layout
    // or a Loader stacks is a line, and the columns it holds stack lines of their own. For
    // each line, {name, left, right}: where what it shows (controls, texts, pictures, filled
    // shapes) starts and ends, in the panel's coordinates. Lines that show nothing are left out.
    Q_INVOKABLE QVariantList panelLines(QObject *panel) const;

    // Calls the program handed to members of sides not built yet, each [name, arguments…].
    Q_INVOKABLE QVariantList handedOn() const;
    // Writes a value into the program's settings store.
    Q_INVOKABLE void setSetting(const QString &key, const QVariant &value);
    // A value of the program's settings store (invalid when absent).
    Q_INVOKABLE QVariant setting(const QString &key) const;

    // The text of a file (UTF-8), empty when it cannot be read.
    Q_INVOKABLE QString readTextFile(const QString &path) const;
    // Writes text (UTF-8) as the whole file; false when it could not.
    Q_INVOKABLE bool writeTextFile(const QString &path, const QString &text);
    // From now on no file of the process grows past bytes, as on a full disk (such writes
    // fail); a negative value lifts the limit.
    Q_INVOKABLE void limitFileSize(qint64 bytes);
    // A variable of the test's environment ("" when unset): the end-to-end run reads its
    // screenshot folder and language from there.
    Q_INVOKABLE QString environment(const QString &name) const;
    // The country the program takes for the system's ("CN", "DE" …; "" the real one).
    Q_INVOKABLE void setSystemCountry(const QString &code);
    // count presses and releases of key queued for the window that has the focus, as a key held
    // down queues them while the program works: they are all delivered when the event loop
    // next turns, before anything posted while they are handled.
    Q_INVOKABLE void queueKeys(int key, int count);

    // How often exitApplication tried to end the process.
    Q_INVOKABLE int quitCount() const { return m_quitCount; }
    // Export to a drive looks at a file system of the test's own, never at the machine's
    // mounts: a stick named name mounted under its media folder; its mount point.
    Q_INVOKABLE QString addFakeDrive(const QString &name);
    // The program as it is after it ended and started again: the LEDManager goes (saving
    // as at the end of the process) and a new one, reading the settings and files the
    // first left, takes its place as "ledManager". The windows are the caller's to destroy
    // first and make again.
    Q_INVOKABLE void restartProgram();

    // A fake controller card (tests/support/FakeCard) for the rest of the test file, or until
    // stopped; its log entries that came in on a transport ("direct", "lan", "udp").
    Q_INVOKABLE bool startFakeCard(const QString &scenarioJson, const QString &tag, const QStringList &ourAddresses);
    Q_INVOKABLE QVariantList fakeCardReceived(const QString &transport);
    // The connections the fake cards took, each {card, port, peer, alsoOpen}: alsoOpen is the
    // number of that card's other connections still open when it came.
    Q_INVOKABLE QVariantList fakeCardConnections();
    Q_INVOKABLE void clearFakeCard();
    // Scripts a fault of card (an object as the fake's "fault" request takes it).
    Q_INVOKABLE bool setFakeCardFault(int card, const QVariantMap &fault);
    Q_INVOKABLE void stopFakeCard();

    // The fake cloud server (tests/support/FakeCloud) for the rest of the test file, or until
    // stopped; the setting "CloudServerIP" points at it. Its decoded requests of one name
    // ("" for all); the next answer to a request (the fake's script op, answer as JSON text).
    Q_INVOKABLE bool startFakeCloud(const QString &scenarioJson);
    Q_INVOKABLE QVariantList fakeCloudReceived(const QString &request);
    Q_INVOKABLE bool scriptFakeCloud(const QString &request, const QString &answerJson);
    // A fault of the fake cloud for its next answer ("stall": none comes), or "silent" /
    // "speak": no answer from now on, or again.
    Q_INVOKABLE bool faultFakeCloud(const QString &kind);
    // The address of a port of the fake cloud's host whose connections are never answered.
    Q_INVOKABLE QString fakeCloudUnansweredAddress();
    // How long the program waits for the cloud server's answer (0: the program's own wait).
    Q_INVOKABLE void setCloudAnswerMs(int ms);
    // How long the program waits for a connection to be answered (0: the program's own wait).
    Q_INVOKABLE void setConnectMs(int ms);
    // How long a transfer waits for a controller's next answer (0: the program's own wait).
    Q_INVOKABLE void setTransferReplyMs(int ms);
    // the wait for the SMS service's answer (0: the program's own)
    Q_INVOKABLE void setSmsAnswerMs(int ms);
    // the wait for the download server's next byte (0: the program's own)
    Q_INVOKABLE void setDownloadAnswerMs(int ms);
    // Protocol waits by their names in the timing table ({"transferReplyMs": 4000, ...}); 0
    // gives a wait back its own value.
    Q_INVOKABLE void setProtocolWaits(const QVariantMap &ms);
    Q_INVOKABLE void stopFakeCloud();
    // The address the fake cloud listens on ("host:port"), empty when none runs.
    Q_INVOKABLE QString fakeCloudAddress() const;

    // The fake download server (tests/peers/fakedownload.py) for the rest of the test
    // file: it serves files written by serveDownload under its folder, and the program's
    // "DownloadServer" and "DownloadServiceKey" point at it. False outside the private
    // network. The paths it was asked for, in order.
    Q_INVOKABLE bool startFakeDownload();
    Q_INVOKABLE bool serveDownload(const QString &relative, const QString &text);
    Q_INVOKABLE bool serveDownloadCopy(const QString &relative, const QString &sourcePath);
    Q_INVOKABLE QStringList fakeDownloadRequests();
    // A fault of the fake download server for its next request(s), as fakedownload.py
    // reads it ({"fault": NAME, "path": PATH, "times": N}).
    Q_INVOKABLE void fakeDownloadFault(const QVariantMap &order);

    // --- registration: the fake SMS endpoint and the fake cloud ---
    // The fake SMS endpoint (tests/peers/fakesms.py, HTTPS with its own certificate) for
    // the rest of the test file, with the program's SMS settings pointing at it; false
    // outside the private network. The requests it received, each {phone, code, signatureOk,
    // problems}; the answer it gives from now on (see fakesms.py's variants).
    Q_INVOKABLE bool startFakeSms();
    Q_INVOKABLE QVariantList fakeSmsRequests();
    Q_INVOKABLE void fakeSmsVariant(const QString &variant, const QString &message = QString(), double delay = 0);
    // The faults the fake cloud (startFakeCloud) found in what it received.
    Q_INVOKABLE QVariantList fakeCloudProblems();

    // The ping probe (tests/e2e/pingprobe.c) on a window: _NET_WM_PING every 10 ms, each answer
    // logged; false when there is no X server or no probe. pingWorst: the longest answer of the
    // pings sent since sinceMs (and before untilMs, when given) on the clock of pingMark (a ping
    // still unanswered counts the time it has waited); -1 before the probe answered once.
    Q_INVOKABLE bool startPingProbe(QObject *window);
    Q_INVOKABLE double pingMark() const;
    Q_INVOKABLE double pingWorst(double sinceMs, double untilMs = -1) const;
    Q_INVOKABLE int pingCount(double sinceMs) const;
    // "sent+took" of each ping since sinceMs that took longer than overMs (sent: ms after sinceMs).
    Q_INVOKABLE QString pingLate(double sinceMs, double overMs) const;
    Q_INVOKABLE void stopPingProbe();

    // The picture the program's provider serves for id, asked directly (not through QML).
    Q_INVOKABLE QObject *providerImage(const QString &id);
    // Empty when every opaque pixel of the provider's picture for id shows unchanged in the
    // grabbed picture (transparent ones let the window through); else the first difference.
    Q_INVOKABLE QString differenceFromProvider(QObject *grabbed, const QString &id);

public slots:
    void openLink(const QUrl &url);

private:
    explicit QmlHarness(QQmlEngine *engine);
    void makeManager();

    QQmlEngine *m_engine = nullptr;

    LEDManager *m_manager = nullptr;
    HarnessImageProvider *m_provider = nullptr; // owned by the engine
    QTranslator m_translator;
    QStringList m_links;
    int m_quitCount = 0;
    std::shared_ptr<testsupport::FakeCard> m_fakeCard;
    std::shared_ptr<testsupport::FakeCloud> m_fakeCloud;
    std::shared_ptr<testsupport::PeerProcess> m_fakeDownload;
    std::shared_ptr<testsupport::PeerProcess> m_fakeSms;
    std::shared_ptr<QProcess> m_pingProbe;
    QString m_pingLog;
    int m_chooserRequests = 0;
    QString m_driveRoot;
    QStringList m_fakeDrives;
};

// The warnings of a run that are faults: the QML engine's (a document or binding named:
// ReferenceError, TypeError, "Unable to assign", binding loops, images that cannot be opened …)
// and every line of the message log that names one of the program's documents or bears one
// of the engine's and the controls' complaints ("cannot find any window", "is not defined",
// "QString::arg: Argument missing" …), wherever it comes from, the windows' and the engine's
// end included. Every engine handed to watch() reports here; while Qt Test logs, what it logs
// is read back from its log file (readTestLog), and a message handler takes the rest. The
// lines of tests/support/allowed-warnings.txt, each with its reason, let a warning pass.
namespace qmlwarnings {
void installMessageHandler();
void watch(QQmlEngine *engine);
// the warnings Qt Test wrote into a plain-text log file
void readTestLog(const QString &path);
QStringList collected();
void clear();
} // namespace qmlwarnings
