// LEDManager: construction, leaving and destruction.
#include "app/LEDManager.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEvent>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QTcpSocket>
#include <QTimer>
#include <QTranslator>

#include "comm/TCPClient.h"
#include <QUdpSocket>

#include "generate/GenerateData.h"
#include "app/KAVAutosave.h"
#include "app/KAVFileChooser.h"
#include "app/KAVFontList.h"
#include "app/KAVProjectStore.h"
#include "model/KAVScreenJson.h"
#include "model/KAVAreaLayout.h"
#include "model/KAVInfo.h"
#include "model/KAVLace.h"
#include "model/KAVRect.h"
#include "model/KAVPaths.h"
#include "model/KAVRectSplit.h"
#include "model/KAVResource.h"
#include "model/KAVSettings.h"
#include "model/KAVTimeZones.h"
#include "render/LEDImageDrawer.h"
#include "render/LEDPreviewWork.h"

namespace {
const char *const kVersion = "v8.0.87";
const char *const kFactoryPassword = "40719263";
// The download service key is the MD5 digest of this text unless the settings hold a key.
const char *const kDownloadKeySource = "download.sorvane.example";
// 80 characters: the ten digits, the 52 letters and 18 punctuation marks, shuffled.
const char *const kSubstitutionAlphabet =
    "S3Jgt+y)%VaR&j=[$5qsTKz@]oZndAvL8f4(UWQC7*p1I#ruh!60{E9c_P-kbD2lmw^HFxOMXY}iGeBN";
} // namespace

LEDManager::LEDManager(QApplication *application, QQmlEngine *engine,
                       int languageIndex, QObject *parent)
    : QObject(parent), m_app(application), m_engine(engine), m_languageIndex(languageIndex)
{
    // 1. members; what the disk holds before anything is written
    noteStartDisk();
    m_downloadSocket = new QTcpSocket;

    // 2. fixed texts
    m_version = QString::fromLatin1(kVersion);
    m_substitutionAlphabet = QString::fromLatin1(kSubstitutionAlphabet);
    m_simplePasswordWarning = tr("The password is too simple. You must change the password to "
                                 "continue sending. It is recommended to use the local password n");

    // 3. settings read first
    m_ignoreSimplePassword = m_tools.intValue(QStringLiteral("IgnoreSimplePassword")) == 1;
    m_phoneKey = QStringLiteral("UserPhoneNum");
    m_dlKind = -1;
    m_dlIndex = -1;
    m_dlProgress = 100;
    m_remoteFolders = QStringList{QStringLiteral("Configure/"), QStringLiteral("Font/"),
                       QStringLiteral("Firmware/"), QStringLiteral("Background/"),
                       QStringLiteral("Model/")};

    // 4. folders
    createFolders();

    // 5, 6, 8. time zones (the table sorts and completes the lists) and the catalogue
    m_resource = KAVResource::instance(m_backgroundFolder);
    // previews drawn away from the window's thread: the canvas asks again when one is there
    m_previewWork = new LEDPreviewWork(this);
    connect(m_previewWork, &LEDPreviewWork::drawn, this, &LEDManager::previewDrawn);
    connect(m_previewWork, &LEDPreviewWork::runningChanged, this, &LEDManager::noteBusy);
    // 7. password history
    loadPasswordHistory();
    m_timeZonesCn = KAVTimeZones::standard().chineseNames();
    m_timeZonesEn = KAVTimeZones::standard().englishNames();

    // 9. drawer and generator
    m_drawer = new LEDImageDrawer(false);
    m_generator = new GenerateData;
    m_generator->setPhoneKey(m_phoneKey);
    // the date and time formats (step 21), which the layout needs from the start
    m_dateFormats = QStringList{QStringLiteral("yyyy年MM月dd日"), QStringLiteral("yyyy-MM-dd"),
                     QStringLiteral("yyyy.MM.dd"),     QStringLiteral("yyyy/MM/dd"),
                     QStringLiteral("yy年MM月dd日"),   QStringLiteral("yy/MM/dd"),
                     QStringLiteral("yy-MM-dd"),       QStringLiteral("yy.MM.dd"),
                     QStringLiteral("MM/dd/yy"),       QStringLiteral("MM-dd-yy"),
                     QStringLiteral("MM.dd.yy"),       QStringLiteral("dd/MM/yy"),
                     QStringLiteral("dd-MM-yy"),       QStringLiteral("dd.MM.yy")};
    m_timeFormats = QStringList{QStringLiteral("HH时mm分ss秒"), QStringLiteral("HH时mm分"),
                     QStringLiteral("HH:mm:ss"), QStringLiteral("HH:mm")};
    KAVAreaLayout::Services services;
    services.dateFormats = m_dateFormats;
    services.timeFormats = m_timeFormats;
    services.laceHeight = [](const QString &lace) { return KAVLace::height(lace); };
    services.measure = [this](KAVInfo *item, int w, int h, int lace) {
        KAVAreaLayout::Layout layout;
        layout.needed = m_drawer->calculateLayout(item, w, h, lace);
        layout.content = QSize(m_drawer->contentWidth(), m_drawer->contentHeight());
        // A dial is never smaller than the face its date and week lines fit in.
        if (item && item->type() == KAVInfo::Dial) {
            const QSize minimum = m_drawer->dialMinimumSize(item);
            layout.content = layout.content.expandedTo(minimum);
            layout.needed = layout.needed.expandedTo(minimum);
            // The drawer's members stay those of the area's own layout.
            m_drawer->calculateLayout(item, w, h, lace);
        }
        return layout;
    };
    services.currentAreaType = [this] { return m_curRect ? m_curRect->type() : 0; };
    m_layout = std::make_unique<KAVAreaLayout>(services);

    // 10. download service key: a setting, by default the digest of the built-in text
    const QString keyName = QStringLiteral("DownloadServiceKey");
    m_downloadKey = m_tools.contains(keyName)
                        ? m_tools.stringValue(keyName)
                        : QString::fromLatin1(QCryptographicHash::hash(QByteArray(kDownloadKeySource),
                                                                       QCryptographicHash::Md5)
                                                  .toHex());

    // 11. download connection
    connect(m_downloadSocket, &QTcpSocket::readyRead, this, &LEDManager::dlOnReadyRead);
    connect(m_downloadSocket, &QTcpSocket::errorOccurred, this, &LEDManager::dlOnSocketError);

    // 12. network-password timer, communication mode
    m_networkPasswordTimer = new QTimer;
    m_networkPasswordTimer->setInterval(10000);
    if (!m_tools.contains(QStringLiteral("CommunicationMode"))) {
        m_communicationMode = 1;
        m_tools.setIntValue(QStringLiteral("CommunicationMode"), 1);
    }

    // 13.
    m_directAddress = QStringLiteral("192.168.47.1");
    m_autoSendPara = QStringLiteral("as_tc_");

    // 14./15. the discovery sockets and timers, the controller list and the TCP server
    m_exchanges = new KAVExchangeQueue(this);
    connect(m_exchanges, &KAVExchangeQueue::waitingChanged, this, &LEDManager::controllerWaitChanged);
    connect(m_exchanges, &KAVExchangeQueue::started, this, &LEDManager::exchangeStarted);
    // an answer awaited through the server or the cloud ends with its controller's final line
    connect(this, &LEDManager::sendByNetStateChanged, this, [this](const QString &num, const QString &status) {
        if (!runningStatus(status))
            m_exchanges->answered(num);
    });
    setUpControllerDiscovery();
    setUpSmsVerification();

    // 16.
    m_projectName = QStringLiteral("default");
    m_split = new KAVRectSplit;
    m_translator = new QTranslator;

    // 17. test-scan timer
    m_testScanTimer = new QTimer(this);
    m_testScanTimer->setInterval(4000);
    connect(m_testScanTimer, &QTimer::timeout, this, &LEDManager::sendTestScanCmd);

    // 18.
    connectSignals();

    // 19. fonts
    m_fonts = std::make_unique<KAVFontList>(m_fontFolder);
    m_fonts->setupFonts(m_languageIndex);

    // 20. catalogue
    m_settings = new KAVSettings(m_appFolder);
    connect(m_settings, &KAVSettings::process, this, &LEDManager::updateProcess);
    m_json = std::make_unique<KAVScreenJson>(m_settings, m_resource);
    m_json->setContentMeasure([this](KAVInfo *item, const QSize &area, int lace, int screenHeight) {
        m_drawer->screenHeight = screenHeight; // the layout is for the screen being read
        m_drawer->calculateLayout(item, area.width(), area.height(), lace);
        return QSize(m_drawer->contentWidth(), m_drawer->contentHeight());
    });
    m_json->setFailureFile(m_appFolder + QStringLiteral("ReadScreenFailed"));
    m_store = std::make_unique<KAVProjectStore>(*m_json);

    // 21. the date and time formats were filled with the layout (step 9)

    // 22.
    measureNaturalSizes();

    // 23. the project of the last run, and from now on its saves after changes
    openLastRunProject();

    // 24. the current screen's system fonts
    showSystemFonts(m_curScreen && m_curScreen->showSystemFonts);

    // 25. automatic sending
    if (m_tools.contains(QStringLiteral("AutoSend")))
        m_autoSend = m_tools.intValue(QStringLiteral("AutoSend")) == 1;
    if (m_autoSend)
        startAutoSendTimer();

    // 26.
    m_showGuide = m_tools.intValue(QStringLiteral("showGuide")) == 0;
    // the screen group the operator last worked on; refreshScreen falls back to 0
    m_curGroupIndex = m_tools.intValue(QStringLiteral("ScreenIndex"));
    refreshScreen();

    // the file chooser is built after the start, while the operator leaves the window alone,
    // not at the click
    KAVFileChooser::prepareWhenIdle();
}

void LEDManager::createFolders()
{
    m_appFolder = KAVPaths::applicationFolder();
    m_pwdFolder = m_appFolder + QStringLiteral("PwdHis/");
    m_downloadFolder = m_appFolder + QStringLiteral("Download/");
    m_laceFolder = m_downloadFolder + QStringLiteral("lace/");
    m_xczFolder = m_downloadFolder + QStringLiteral("XCZ/");
    m_backgroundFolder = m_downloadFolder + QStringLiteral("background/");
    m_thumbFolder = m_backgroundFolder + QStringLiteral("thumb/");
    m_fontFolder = m_downloadFolder + QStringLiteral("Font/");
    m_firmwareFolder = m_downloadFolder + QStringLiteral("Firmware/");
    for (const QString &folder : {m_pwdFolder, m_downloadFolder, m_laceFolder, m_xczFolder,
                                  m_backgroundFolder, m_thumbFolder, m_fontFolder,
                                  m_firmwareFolder}) {
        QDir dir(folder);
        if (!dir.exists())
            QDir().mkdir(folder);
    }
}

QString LEDManager::defaultControllerPassword() const
{
    const QString key = QStringLiteral("DefaultControllerPassword");
    return m_tools.contains(key) ? m_tools.stringValue(key) : QString::fromLatin1(kFactoryPassword);
}

void LEDManager::loadPasswordHistory()
{
    m_pwdHistory = KAVPasswordHistory::load(m_pwdFolder, defaultControllerPassword());
    if (!m_pwdHistory.isEmpty())
        m_lastPassword = m_pwdHistory.first().password;
}

void LEDManager::connectSignals()
{
    connect(m_generator, &GenerateData::genComplete, this, &LEDManager::generateComplete);
    connect(this, &LEDManager::generateCurrentScreenData, m_generator,
            [this](KAVScreen *screen) { m_generator->gen(screen, QByteArray()); });
    connect(m_generator, &GenerateData::errorOccurred, this,
            [this](QString err) { emit commandResult(0, err); });
    connect(m_generator, &GenerateData::progress, this, [this](double percent) {
        emit progressChanged(QString::number(percent * 100, 'f', 2) + QLatin1Char('%'), 0, 0,
                             false);
    });
}

void LEDManager::measureNaturalSizes()
{
    // taken at the first turn of the screen, not while the window is waited for
    m_layout->measureNaturalSizesOnNeed(m_languageIndex);
}

void LEDManager::startAutoSendTimer()
{
    if (!m_autoSendTimer) {
        m_autoSendTimer = new QTimer;
        connect(m_autoSendTimer, &QTimer::timeout, this, &LEDManager::fnAutoSend);
    }
    m_autoSendTimer->start(300000);
}

void LEDManager::setQuitAction(std::function<void()> action)
{
    m_quitAction = std::move(action);
}

// Everything released here is forgotten, so a second call or the destructor leaves it be.
void LEDManager::releaseNetworkObjects()
{
    delete m_testScanTimer;
    m_testScanTimer = nullptr;
    if (m_searchSocket) {
        m_searchSocket->close();
        delete m_searchSocket;
        m_searchSocket = nullptr;
    }
    m_tcpServer.stop();
    if (TCPClient *cloud = m_cloudConnection) {
        m_cloudConnection = nullptr;
        m_cloudStatus = 0;
        m_cloudId = 0;
        cloud->disconnect(this);
        cloud->abort();
        delete cloud;
    }
    if (m_onlineCheckTimer) {
        m_onlineCheckTimer->stop();
        delete m_onlineCheckTimer;
        m_onlineCheckTimer = nullptr;
    }
}

LEDManager::~LEDManager()
{
    // Saved again even after exitApplication: whatever changed since then is kept too,
    // unless the operator chose to leave without saving.
    if (m_autosave)
        m_autosave->stop();
    // outcomes of exchanges still under way find no one
    delete m_exchanges;
    m_exchanges = nullptr;
    if (!m_termsDeclined)
        m_resource->saveDLIndex();
    if (!m_leaveUnsaved)
        writeProjectFile(QStringLiteral("default"));
    releaseNetworkObjects();
    m_tcpServer.disconnect(this); // its own destruction reports to no half-destroyed manager
    delete m_autoSendTimer;
    delete m_searchRepeatTimer;
    delete m_networkPasswordTimer;
    delete m_secondSocket;
    delete m_downloadSocket;
    delete m_translator;
    delete m_split;
    // Drawings under way are not wanted any more, nor told of the areas that go next.
    m_previewWork->disconnect(this);
    delete m_previewWork;
    m_previewWork = nullptr;
    qDeleteAll(m_screenGroups); // each group owns its screens
    m_screenGroups.clear();
    delete m_generator;
    delete m_drawer;
    delete m_settings;
    // whatever the ending wrote after the terms were declined is taken back as well
    if (m_termsDeclined)
        takeBackStartWrites();
}

bool LEDManager::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Back) {
        emit backPressed();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void LEDManager::viewBack()
{
    emit backPressed();
}

void LEDManager::emitClientList()
{
    setCommunicationMode(m_tools.intValue(QStringLiteral("CommunicationMode")));
    setLanMode(m_tools.intValue(QStringLiteral("comm_lanMode")));
}
