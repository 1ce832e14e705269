#pragma once

#include <QByteArray>
#include <QColor>
#include <QDate>
#include <QMap>
#include <QHash>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QPair>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

#include "model/KAVPasswordHistory.h"
#include "model/ScreenGroup.h"
#include "comm/KAVCommand.h"
#include "comm/KAVDirectLink.h"
#include "comm/KAVTransferTask.h"
#include "comm/KAVCrypto.h"
#include "comm/TCPServer.h"
#include "comm/KAVControllerList.h"
#include "comm/KAVDiscovery.h"
#include "comm/KAVExchangeQueue.h"
#include "cloud/KAVDownloadProtocol.h"
#include "cloud/KAVSmsVerification.h"
class TCPClient;
class KAVCloudWaits;
class KAVCountdown;
#include "comm/KAVTaskRelay.h"
#include "comm/KAVBlockRead.h"
#include "comm/KAVMemoryRead.h"
#include "model/KAVPublicTools.h"
#include "model/KAVScreen.h"
#include "model/KAVAreaLayout.h"
#include "model/KAVItemSetter.h"

class GenerateData;
class KAVWorkQueue;
class LEDPreviewWork;
class KAVAreaLayout;
class KAVAutosave;
class KAVFontList;
class KAVProjectStore;
class KAVScreenJson;
class KAVTableDialog;
class KAVInfo;
struct KAVControllerVersion;
class KAVMediaImport;
class KAVProgram;
class KAVRect;
class KAVRectSplit;
class KAVResource;
class KAVScreen;
class KAVSettings;
class LEDImageDrawer;
class QApplication;
class QCoreApplication;
class QQmlEngine;
class QTcpSocket;
class QTimer;
class QTranslator;
class QUdpSocket;

// One file the download server offers.
struct DownloadTask
{
    QString fileName;
    QString displayName; // names joined by ","; empty for a background's thumbnail
    QString category;    // backgrounds: the category it belongs to
    QString version;     // firmware: the version offered (the copy on disk: diskVersion)
    QString diskVersion;
    quint32 expected = 0; // 0 until the length arrived
    QByteArray data;
};

// The one object the QML user interface works the system through ("ledManager"). It is
// declared here once, section by section; each section is implemented in the source
// file of its feature, and the logic lives in focused classes that know nothing of QML.
class LEDManager : public QObject
{
    Q_OBJECT

    // --- application state --------------------------------------------------------
    Q_PROPERTY(QString Version READ version NOTIFY VersionChanged)
    Q_PROPERTY(bool isOpenAskDialog READ isOpenAskDialog WRITE setIsOpenAskDialog NOTIFY isOpenAskDialogChanged)
    Q_PROPERTY(bool showGuideView READ showGuideView WRITE setShowGuideView NOTIFY showGuideViewChanged)
    Q_PROPERTY(bool isAllReady READ isAllReady NOTIFY isAllReadyChanged)

    // --- screen list and the current screen ---------------------------------------------
    Q_PROPERTY(int mainViewEdition READ mainViewEdition WRITE setMainViewEdition NOTIFY mainViewEditionChanged)
    Q_PROPERTY(int colorType READ colorType WRITE setColorType NOTIFY colorTypeChanged)
    Q_PROPERTY(int colorCount READ colorCount WRITE setColorCount NOTIFY colorCountChanged)
    Q_PROPERTY(QStringList allScreenName READ allScreenName NOTIFY allScreenNameChanged)
    Q_PROPERTY(int currentScreenIndex READ currentScreenIndex WRITE setCurrentScreenIndex NOTIFY currentScreenIndexChanged)
    Q_PROPERTY(QString currentScreenName READ currentScreenName WRITE setCurrentScreenName NOTIFY currentScreenNameChanged)
    Q_PROPERTY(int screenCard READ screenCard WRITE setScreenCard NOTIFY screenCardChanged)
    Q_PROPERTY(int screenScan READ screenScan WRITE setScreenScan NOTIFY screenScanChanged)
    Q_PROPERTY(int screenWork READ screenWork WRITE setScreenWork NOTIFY screenWorkModeChanged)
    Q_PROPERTY(int screenWidth READ screenWidth WRITE setScreenWidth NOTIFY screenWidthChanged)
    Q_PROPERTY(int screenHeight READ screenHeight WRITE setScreenHeight NOTIFY screenHeightChanged)
    Q_PROPERTY(int screenColorWay READ screenColorWay WRITE setScreenColorWay NOTIFY screenColorWayChanged)
    Q_PROPERTY(int screenScanPerWidth READ screenScanPerWidth NOTIFY screenScanPerWidthChanged)
    Q_PROPERTY(int screenScanPerHeight READ screenScanPerHeight NOTIFY screenScanPerHeightChanged)
    Q_PROPERTY(QStringList allScanDesc READ allScanDesc NOTIFY allScanDescChanged)
    Q_PROPERTY(QStringList allScanNums READ allScanNums NOTIFY allScanNumsChanged)
    Q_PROPERTY(QStringList allCard READ allCard NOTIFY allCardChanged)
    Q_PROPERTY(QStringList allWorkMode READ allWorkMode NOTIFY allWorkModeChanged)
    Q_PROPERTY(QStringList allScanType READ allScanType NOTIFY allScanTypeChanged)
    Q_PROPERTY(int scanTypeIndex READ scanTypeIndex NOTIFY scanTypeIndexChanged)
    Q_PROPERTY(QString simpleScanPara READ simpleScanPara CONSTANT)
    Q_PROPERTY(int screenQHXY READ screenQHXY WRITE setScreenQHXY NOTIFY screenQHXYChanged)
    Q_PROPERTY(int screenHHXY READ screenHHXY WRITE setScreenHHXY NOTIFY screenHHXYChanged)
    Q_PROPERTY(int screenRotate READ screenRotate WRITE setScreenRotate NOTIFY screenRotateChanged)
    Q_PROPERTY(bool screenSettingLock READ screenSettingLock WRITE setScreenSettingLock NOTIFY screenSettingLockChanged)
    Q_PROPERTY(int screenOE READ screenOE WRITE setScreenOE NOTIFY screenOEChanged)
    Q_PROPERTY(int screenDataPolarity READ screenDataPolarity WRITE setScreenDataPolarity NOTIFY screenDataPolarityChanged)
    Q_PROPERTY(QString maxArea READ maxArea NOTIFY maxAreaChanged)
    Q_PROPERTY(QString screenCurrentScanDesc READ screenCurrentScanDesc NOTIFY screenCurrentScanDescChanged)
    Q_PROPERTY(bool screenUseBKXCZ READ screenUseBKXCZ WRITE setScreenUseBKXCZ NOTIFY screenUseBKXCZChanged)
    Q_PROPERTY(bool screenCanBoth READ screenCanBoth NOTIFY screenCanBothChanged)
    Q_PROPERTY(bool screenSMSP READ screenSMSP WRITE setScreenSMSP NOTIFY screenSMSPChanged)
    Q_PROPERTY(bool cpStatus READ cpStatus WRITE setCpStatus NOTIFY cpStatusChanged)

    // --- programs of the current screen ----------------------------------------------------
    Q_PROPERTY(int programCount READ programCount NOTIFY programCountChanged)
    Q_PROPERTY(int programIndex READ programIndex WRITE setProgramIndex NOTIFY programIndexChanged)
    Q_PROPERTY(int maxRectCount READ maxRectCount CONSTANT)
    Q_PROPERTY(bool programCanPaste READ programCanPaste NOTIFY programCanPasteChanged)
    Q_PROPERTY(int programPlayMode READ programPlayMode WRITE setProgramPlayMode NOTIFY programPlayModeChanged)
    Q_PROPERTY(QString programPlayModePara READ programPlayModePara WRITE setProgramPlayModePara NOTIFY programPlayModeParaChanged)
    Q_PROPERTY(QString programLacePara READ programLacePara WRITE setProgramLacePara NOTIFY programLaceParaChanged)
    Q_PROPERTY(QString programBKPara READ programBKPara WRITE setProgramBKPara NOTIFY programBKParaChanged)

    // --- areas of the current program ------------------------------------------------------
    Q_PROPERTY(int rectCount READ rectCount NOTIFY rectCountChanged)
    Q_PROPERTY(int rectType READ rectType NOTIFY rectTypeChanged)
    Q_PROPERTY(int rectPosLeft READ rectPosLeft WRITE setRectPosLeft NOTIFY rectPosLeftChanged)
    Q_PROPERTY(int rectPosTop READ rectPosTop WRITE setRectPosTop NOTIFY rectPosTopChanged)
    Q_PROPERTY(int rectWidth READ rectWidth WRITE setRectWidth NOTIFY rectWidthChanged)
    Q_PROPERTY(int rectHeight READ rectHeight WRITE setRectHeight NOTIFY rectHeightChanged)
    Q_PROPERTY(QString rectLacePara READ rectLacePara WRITE setRectLacePara NOTIFY rectLaceParaChanged)
    Q_PROPERTY(QString rectBKPara READ rectBKPara WRITE setRectBKPara NOTIFY rectBKParaChanged)
    Q_PROPERTY(QString rectXCZPara READ rectXCZPara WRITE setRectXCZPara NOTIFY rectXCZParaChanged)
    Q_PROPERTY(int rectMinWidth READ rectMinWidth NOTIFY rectMinWidthChanged)
    Q_PROPERTY(int rectMinHeight READ rectMinHeight NOTIFY rectMinHeightChanged)
    // true while a refresh passes over every area of the program in turn, until the area
    // left current is current again: what follows only the current area waits for it
    Q_PROPERTY(bool announcingAreas READ announcingAreas NOTIFY announcingAreasChanged)

    // --- extended inputs, Modbus and sensor areas of the screen ------------------------------
    Q_PROPERTY(QString modbusBaudRate READ modbusBaudRate WRITE setModbusBaudRate NOTIFY modbusBaudRateChanged)
    Q_PROPERTY(int modbusSlaveAddress READ modbusSlaveAddress WRITE setModbusSlaveAddress NOTIFY modbusSlaveAddressChanged)
    Q_PROPERTY(QString modbusSlaveResponseTime READ modbusSlaveResponseTime WRITE setModbusSlaveResponseTime NOTIFY modbusSlaveResponseTimeChanged)

    // --- fonts ---------------------------------------------------------------------------------
    Q_PROPERTY(QStringList allFonts READ allFonts NOTIFY allFontsChanged)

    // --- languages ---------------------------------------------------------------------
    Q_PROPERTY(int languageIndex READ languageIndex WRITE setLanguageIndex NOTIFY languageIndexChanged)
    Q_PROPERTY(QStringList infoTimeZone READ infoTimeZone NOTIFY infoTimeZoneChanged)
    // work of the operator's that runs away from the window's thread (a large picture read
    // for an import, the preview of an area showing one): the window shows that it goes on
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

    // --- communication (controller protocol) ---------------------------------------
    Q_PROPERTY(int communicationMode READ communicationMode WRITE setCommunicationMode NOTIFY communicationModeChanged)
    Q_PROPERTY(int lanMode READ lanMode WRITE setLanMode NOTIFY lanModeChanged)
    Q_PROPERTY(QString btnFindCaption READ btnFindCaption NOTIFY btnFindCaptionChanged)
    Q_PROPERTY(bool canSendData READ canSendData NOTIFY canSendDataChanged)
    // a search for controllers (findNetworkController(true)) is sending its requests
    Q_PROPERTY(bool searchRunning READ searchRunning NOTIFY searchRunningChanged)
    Q_PROPERTY(bool showClientByGroup READ showClientByGroup WRITE setShowClientByGroup NOTIFY showClientByGroupChanged)
    Q_PROPERTY(int cloudStatus READ cloudStatus NOTIFY cloudStatusChanged)
    Q_PROPERTY(bool cloudWaiting READ cloudWaiting NOTIFY cloudWaitingChanged)
    Q_PROPERTY(QString cloudWaitText READ cloudWaitText NOTIFY cloudWaitTextChanged)
    Q_PROPERTY(QString cloudServerIP READ cloudServerIP WRITE setCloudServerIP NOTIFY cloudServerIPChanged)

    // --- video range, pages, colours and panel queries ----------------------------------
    Q_PROPERTY(int captureStart READ captureStart WRITE setCaptureStart NOTIFY captureStartChanged)
    Q_PROPERTY(int captureLength READ captureLength WRITE setCaptureLength NOTIFY captureLengthChanged)
    Q_PROPERTY(int videoDuration READ videoDuration NOTIFY videoDurationChanged)
    Q_PROPERTY(int videoFPS READ videoFPS NOTIFY videoFPSChanged)
    Q_PROPERTY(int frameCount READ frameCount NOTIFY frameCountChanged)
    Q_PROPERTY(int curFrame READ curFrame NOTIFY curFrameChanged)
    Q_PROPERTY(bool canPrevFrame READ canPrevFrame NOTIFY canPrevFrameChanged)
    Q_PROPERTY(bool canNextFrame READ canNextFrame NOTIFY canNextFrameChanged)
    Q_PROPERTY(QStringList showColors READ showColors NOTIFY showColorsChanged)
    Q_PROPERTY(bool showJBS READ showJBS WRITE setShowJBS NOTIFY showJBSChanged)

    // --- backgrounds, borders and catalogue pictures -------------------------------------
    Q_PROPERTY(QStringList resourceTypes READ resourceTypes NOTIFY resourceTypesChanged)
    Q_PROPERTY(QString resourceTypeString READ resourceTypeString NOTIFY resourceTypeStringChanged)
    Q_PROPERTY(QString programResourceTypeString READ programResourceTypeString NOTIFY programResourceTypeStringChanged)
    // --- the current item: its fields as the property panels edit them ----------------
    Q_PROPERTY(QString infoContent READ infoContent WRITE setInfoContent NOTIFY infoContentChanged)
    Q_PROPERTY(int infoShowStyle READ infoShowStyle WRITE setInfoShowStyle NOTIFY infoShowStyleChanged)
    Q_PROPERTY(int infoShowSpeed READ infoShowSpeed WRITE setInfoShowSpeed NOTIFY infoShowSpeedChanged)
    Q_PROPERTY(int infoStop READ infoStop WRITE setInfoStop NOTIFY infoStopChanged)
    Q_PROPERTY(int infoFontIndex READ infoFontIndex WRITE setInfoFontIndex NOTIFY infoFontIndexChanged)
    Q_PROPERTY(int infoFontSize READ infoFontSize WRITE setInfoFontSize NOTIFY infoFontSizeChanged)
    Q_PROPERTY(bool infoToGray READ infoToGray WRITE setInfoToGray NOTIFY infoToGrayChanged)
    Q_PROPERTY(bool infoImageDither READ infoImageDither WRITE setInfoImageDither NOTIFY infoImageDitherChanged)
    Q_PROPERTY(bool infoTextHeadCloseToTail READ infoTextHeadCloseToTail WRITE setInfoTextHeadCloseToTail NOTIFY infoTextHeadCloseToTailChanged)
    Q_PROPERTY(QString infoColor READ infoColor WRITE setInfoColor NOTIFY infoColorChanged)
    Q_PROPERTY(bool infoFontBold READ infoFontBold WRITE setInfoFontBold NOTIFY infoFontBoldChanged)
    Q_PROPERTY(bool infoFontItalic READ infoFontItalic WRITE setInfoFontItalic NOTIFY infoFontItalicChanged)
    Q_PROPERTY(bool infoFontUnderLine READ infoFontUnderLine WRITE setInfoFontUnderLine NOTIFY infoFontUnderLineChanged)
    Q_PROPERTY(int infoAddY READ infoAddY WRITE setInfoAddY NOTIFY infoAddYChanged)
    Q_PROPERTY(int heightAdjustment READ heightAdjustment WRITE setHeightAdjustment NOTIFY heightAdjustmentChanged)
    Q_PROPERTY(int infoXAlign READ infoXAlign WRITE setInfoXAlign NOTIFY infoXAlignChanged)
    Q_PROPERTY(int infoYAlign READ infoYAlign WRITE setInfoYAlign NOTIFY infoYAlignChanged)
    Q_PROPERTY(int infoCharSP READ infoCharSP WRITE setInfoCharSP NOTIFY infoCharSPChanged)
    Q_PROPERTY(int infoRowSP READ infoRowSP WRITE setInfoRowSP NOTIFY infoRowSPChanged)
    Q_PROPERTY(bool infoTextReverse READ infoTextReverse WRITE setInfoTextReverse NOTIFY infoTextReverseChanged)
    Q_PROPERTY(QString infoOutlineColor READ infoOutlineColor WRITE setInfoOutlineColor NOTIFY infoOutlineColorChanged)
    Q_PROPERTY(int infoStretchMode READ infoStretchMode WRITE setInfoStretchMode NOTIFY infoStretchModeChanged)
    Q_PROPERTY(int infoHSL_H READ infoHSL_H WRITE setInfoHSL_H NOTIFY infoHSL_HChanged)
    Q_PROPERTY(int infoHSL_S READ infoHSL_S WRITE setInfoHSL_S NOTIFY infoHSL_SChanged)
    Q_PROPERTY(int infoHSL_L READ infoHSL_L WRITE setInfoHSL_L NOTIFY infoHSL_LChanged)
    Q_PROPERTY(double infoGamma READ infoGamma WRITE setInfoGamma NOTIFY infoGammaChanged)
    Q_PROPERTY(int infoRotate READ infoRotate WRITE setInfoRotate NOTIFY infoRotateChanged)
    Q_PROPERTY(bool infoIsPicture READ infoIsPicture NOTIFY infoIsPictureChanged)
    Q_PROPERTY(bool infoMirror READ infoMirror WRITE setInfoMirror NOTIFY infoMirrorChanged)
    Q_PROPERTY(int infoGifSpeed READ infoGifSpeed WRITE setInfoGifSpeed NOTIFY infoGifSpeedChanged)
    Q_PROPERTY(int infoImageFrameCount READ infoImageFrameCount NOTIFY infoImageFrameCountChanged)
    Q_PROPERTY(int infoRepeatCount READ infoRepeatCount WRITE setInfoRepeatCount NOTIFY infoRepeatCountChanged)
    Q_PROPERTY(int infoSensorType READ infoSensorType WRITE setInfoSensorType NOTIFY infoSensorTypeChanged)
    Q_PROPERTY(QString infoSensorPara READ infoSensorPara WRITE setInfoSensorPara NOTIFY infoSensorParaChanged)
    Q_PROPERTY(QString infoSensorWarning READ infoSensorWarning WRITE setInfoSensorWarning NOTIFY infoSensorWarningChanged)
    Q_PROPERTY(QString infoSensorClassSplitChar READ infoSensorClassSplitChar CONSTANT)
    Q_PROPERTY(QString infoSensorParaSplitChar READ infoSensorParaSplitChar CONSTANT)
    Q_PROPERTY(QString infoSensorSelfDefinedSplitChar READ infoSensorSelfDefinedSplitChar CONSTANT)
    Q_PROPERTY(QString infoSensorSelfDefinedStringSplitChar READ infoSensorSelfDefinedStringSplitChar CONSTANT)
    // dial clocks
    Q_PROPERTY(QString infoDialColor READ infoDialColor WRITE setInfoDialColor NOTIFY infoDialColorChanged)
    Q_PROPERTY(QString infoHourColor READ infoHourColor WRITE setInfoHourColor NOTIFY infoHourColorChanged)
    Q_PROPERTY(QString infoMinuteColor READ infoMinuteColor WRITE setInfoMinuteColor NOTIFY infoMinuteColorChanged)
    Q_PROPERTY(QString infoSecondColor READ infoSecondColor WRITE setInfoSecondColor NOTIFY infoSecondColorChanged)
    Q_PROPERTY(int infoTimeDifference READ infoTimeDifference WRITE setInfoTimeDifference NOTIFY infoTimeDifferenceChanged)
    Q_PROPERTY(int infoDialDateStyle READ infoDialDateStyle WRITE setInfoDialDateStyle NOTIFY infoDialDateStyleChanged)
    Q_PROPERTY(int infoDialDateFontIndex READ infoDialDateFontIndex WRITE setInfoDialDateFontIndex NOTIFY infoDialDateFontIndexChanged)
    Q_PROPERTY(int infoDialDateFontSize READ infoDialDateFontSize WRITE setInfoDialDateFontSize NOTIFY infoDialDateFontSizeChanged)
    Q_PROPERTY(QString infoDialDateColor READ infoDialDateColor WRITE setInfoDialDateColor NOTIFY infoDialDateColorChanged)
    Q_PROPERTY(int infoDialDateAddY READ infoDialDateAddY WRITE setInfoDialDateAddY NOTIFY infoDialDateAddYChanged)
    Q_PROPERTY(int infoDial369Style READ infoDial369Style WRITE setInfoDial369Style NOTIFY infoDial369StyleChanged)
    Q_PROPERTY(QString infoDial369Color READ infoDial369Color WRITE setInfoDial369Color NOTIFY infoDial369ColorChanged)
    Q_PROPERTY(int infoDial369Size READ infoDial369Size WRITE setInfoDial369Size NOTIFY infoDial369SizeChanged)
    Q_PROPERTY(int infoDialOtherStyle READ infoDialOtherStyle WRITE setInfoDialOtherStyle NOTIFY infoDialOtherStyleChanged)
    Q_PROPERTY(QString infoDialOtherColor READ infoDialOtherColor WRITE setInfoDialOtherColor NOTIFY infoDialOtherColorChanged)
    Q_PROPERTY(int infoDialOtherSize READ infoDialOtherSize WRITE setInfoDialOtherSize NOTIFY infoDialOtherSizeChanged)
    Q_PROPERTY(int infoDialWeekStyle READ infoDialWeekStyle WRITE setInfoDialWeekStyle NOTIFY infoDialWeekStyleChanged)
    Q_PROPERTY(int infoDialWeekFontIndex READ infoDialWeekFontIndex WRITE setInfoDialWeekFontIndex NOTIFY infoDialWeekFontIndexChanged)
    Q_PROPERTY(int infoDialWeekFontSize READ infoDialWeekFontSize WRITE setInfoDialWeekFontSize NOTIFY infoDialWeekFontSizeChanged)
    Q_PROPERTY(QString infoDialWeekColor READ infoDialWeekColor WRITE setInfoDialWeekColor NOTIFY infoDialWeekColorChanged)
    Q_PROPERTY(int infoDialWeekAddY READ infoDialWeekAddY WRITE setInfoDialWeekAddY NOTIFY infoDialWeekAddYChanged)
    // dates and times
    Q_PROPERTY(bool infoShowDate READ infoShowDate WRITE setInfoShowDate NOTIFY infoShowDateChanged)
    Q_PROPERTY(bool infoShowWeek READ infoShowWeek WRITE setInfoShowWeek NOTIFY infoShowWeekChanged)
    Q_PROPERTY(bool infoShowTime READ infoShowTime WRITE setInfoShowTime NOTIFY infoShowTimeChanged)
    Q_PROPERTY(int infoFormatDate READ infoFormatDate WRITE setInfoFormatDate NOTIFY infoFormatDateChanged)
    Q_PROPERTY(int infoFormatTime READ infoFormatTime WRITE setInfoFormatTime NOTIFY infoFormatTimeChanged)
    Q_PROPERTY(int infoFormatWeek READ infoFormatWeek WRITE setInfoFormatWeek NOTIFY infoFormatWeekChanged)
    Q_PROPERTY(QString infoDateColor READ infoDateColor WRITE setInfoDateColor NOTIFY infoDateColorChanged)
    Q_PROPERTY(QString infoWeekColor READ infoWeekColor WRITE setInfoWeekColor NOTIFY infoWeekColorChanged)
    Q_PROPERTY(QString infoTimeColor READ infoTimeColor WRITE setInfoTimeColor NOTIFY infoTimeColorChanged)
    Q_PROPERTY(bool infoDateMultiLine READ infoDateMultiLine WRITE setInfoDateMultiLine NOTIFY infoDateMultiLineChanged)
    Q_PROPERTY(int infoDateShowHeight READ infoDateShowHeight WRITE setInfoDateShowHeight NOTIFY infoDateShowHeightChanged)
    Q_PROPERTY(bool infoDateIsMoveLeft READ infoDateIsMoveLeft WRITE setInfoDateIsMoveLeft NOTIFY infoDateIsMoveLeftChanged)
    Q_PROPERTY(int infoDateMoveLeftSpeed READ infoDateMoveLeftSpeed WRITE setInfoDateMoveLeftSpeed NOTIFY infoDateMoveLeftSpeedChanged)
    Q_PROPERTY(QString infoDateStaticText READ infoDateStaticText WRITE setInfoDateStaticText NOTIFY infoDateStaticTextChanged)
    Q_PROPERTY(QString infoDateStaticTextColor READ infoDateStaticTextColor WRITE setInfoDateStaticTextColor NOTIFY infoDateStaticTextColorChanged)
    // timers
    Q_PROPERTY(QString timerTargetDate READ timerTargetDate WRITE setTimerTargetDate NOTIFY timerTargetDateChanged)
    Q_PROPERTY(QString timerTargetTime READ timerTargetTime WRITE setTimerTargetTime NOTIFY timerTargetTimeChanged)
    Q_PROPERTY(bool timerMultiLine READ timerMultiLine WRITE setTimerMultiLine NOTIFY timerMultiLineChanged)
    Q_PROPERTY(QString timerShowUnit READ timerShowUnit WRITE setTimerShowUnit NOTIFY timerShowUnitChanged)
    Q_PROPERTY(QString timerUnitCaption READ timerUnitCaption WRITE setTimerUnitCaption NOTIFY timerUnitCaptionChanged)
    Q_PROPERTY(int timerFirstUnitHold READ timerFirstUnitHold WRITE setTimerFirstUnitHold NOTIFY timerFirstUnitHoldChanged)
    Q_PROPERTY(int timerType READ timerType WRITE setTimerType NOTIFY timerTypeChanged)
    Q_PROPERTY(bool timerAccmulation READ timerAccmulation WRITE setTimerAccmulation NOTIFY timerAccmulationChanged)
    // --- main-window shell: automatic sending, account, controller-side flags ------------
    Q_PROPERTY(bool autoSend READ autoSend WRITE setAutoSend NOTIFY autoSendChanged)
    Q_PROPERTY(QString account READ account WRITE setAccount NOTIFY accountChanged)

public:
    LEDManager(QApplication *application, QQmlEngine *engine, int languageIndex,
               QObject *parent = nullptr);
    ~LEDManager() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // --- start-up and leaving ------------------------------------------------------
    // Saves the project of the last run and leaves; when that save fails, stays and asks
    // the operator (try again, leave without saving, or stay).
    Q_INVOKABLE void exitApplication();
    // Leaves without saving the project of the last run: its file stays as it was.
    Q_INVOKABLE void leaveWithoutSaving();
    // The terms declined on the first start: the program ends and the disk is as it was
    // before the start (no project, no settings; what the start wrote is taken back).
    Q_INVOKABLE void declineTerms();
    // Tells what start-up found (a project of the last run that could not be read, or what
    // reading it had to say), once the main window can show it.
    Q_INVOKABLE void showStartMessages();
    KAVAutosave *autosave() const { return m_autosave.get(); }
    // How exitApplication ends the process (by default the application quits); an empty
    // action restores the default.
    void setQuitAction(std::function<void()> action);
    Q_INVOKABLE void viewBack();

    // --- members of the phone builds: nothing to do on a desktop ----------------------------
    Q_INVOKABLE void openCameraToScan() {}
    Q_INVOKABLE void showAllWiFi() {}
    Q_INVOKABLE void checkPermissionAndEmit() {}
    Q_INVOKABLE void openSystemWifi() {}
    Q_INVOKABLE void getWifiInfo() {}
    Q_INVOKABLE void openAndroidSettingPage() {}
    Q_INVOKABLE void shareEWM() {}
    Q_INVOKABLE void openIOSWiFiNameDlg() {}
    Q_INVOKABLE void openIOSPasswordDlg() {}
    Q_INVOKABLE void openIOSWiFiPwdDlg() {}
    Q_INVOKABLE void iosAddCaption() {}
    Q_INVOKABLE void setRectSplitValue() {}

    // --- application state ---------------------------------------------------------
    QString version() const { return m_version; }
    bool isOpenAskDialog() const;
    void setIsOpenAskDialog(bool value);
    bool showGuideView() const { return false; }
    void setShowGuideView(bool value);
    bool isAllReady() const { return true; }
    Q_INVOKABLE void intoSettingView(bool bIn) { m_inSettingView = bIn; }
    Q_INVOKABLE void showAgreementToView();
    Q_INVOKABLE void showPrivacyToView();

    // --- languages -------------------------------------------------------------------
    int languageIndex() const { return m_languageIndex; }
    void setLanguageIndex(int index);
    QStringList infoTimeZone() const;
    // The translator main() installed at start-up; a language switch replaces it.
    void setStartupTranslator(QTranslator *translator) { m_startupTranslator = translator; }

    // --- communication -------------------------------------------------------------
    int communicationMode() const { return m_communicationMode; }
    void setCommunicationMode(int mode);
    int lanMode() const { return m_lanMode; }
    // --- resource downloads (cloud) ---------------------------------------------------
    // Starts a download of kind type (0 configuration, 1 fonts, 2 firmware, 3 the
    // backgrounds of category para, 4 the model catalogue) from the download server of
    // the setting "DownloadServer".
    Q_INVOKABLE void dlStartConnect(int type, QString para = QString());
    // After versionFound: true fetches the offered catalogue, false closes.
    Q_INVOKABLE void continueDownload(bool c);
    // Fetches the files of the listed tasks (positions joined by ",").
    Q_INVOKABLE void dlStartDownload(QString index);
    // A task's name for lists, in the current language; for backgrounds the thumbnail's
    // file URL where there is one. Empty outside the task list.
    Q_INVOKABLE QString dlFileDisplayName(int index);
    // Whether the task's file was received and saved, or is on disk already.
    Q_INVOKABLE bool dlDownloaded(int index);
    // Ends a download: the connection closes, nothing is queued.
    Q_INVOKABLE void dlClose();
    // Background downloads: whether the task is a thumbnail (fetched with the index, for
    // the list) rather than an image the operator may choose.
    Q_INVOKABLE bool dlIsThumbnail(int index) const;
    // The name of a task as the operator reads it, in the operator's language (never a
    // thumbnail's address; a thumbnail takes the name of the background it shows).
    Q_INVOKABLE QString dlTaskName(int index) const;
    const QList<DownloadTask> &downloadTasks() const { return m_downloadTasks; }
    int downloadKind() const { return m_dlKind; }
    // Whether an exchange with the download server is under way (a connection, a request, an
    // answer or its wait); nothing more comes of the last one when not.
    bool downloadWorking() const;
    // Reads an index from the download server for the current kind and queues its files;
    // false when it is no index of that kind.
    bool dlParseIndex(const QByteArray &content);
    // --- SMS verification codes (cloud) -------------------------------------------------
    // Texts a fresh code to num; the answer arrives as commandResult(0xFC, …).
    Q_INVOKABLE void sendVerificationCode(QString num);
    // 0 valid, 1 wrong or expired code, 2 number empty or not the one the code went to.
    Q_INVOKABLE int isVerificationCode(QString num, int v);
    KAVSmsVerification &smsVerification() { return *m_sms; }

    // Whether code opens the service gate of mode (0 the advanced screen rows, 1 the
    // default server); the codes are settings.
    Q_INVOKABLE bool checkServiceCode(int mode, QString code) const;

    // --- read-only views for the program's own parts and tests ------------------------
    QString applicationFolder() const { return m_appFolder; }
    const QList<PwdUsageRecord> &passwordHistory() const { return m_pwdHistory; }
    QString lastUsedPassword() const { return m_lastPassword; }
    const QStringList &timeZonesChinese() const { return m_timeZonesCn; }
    const QStringList &timeZonesEnglish() const { return m_timeZonesEn; }
    const QStringList &dateFormats() const { return m_dateFormats; }
    const QStringList &timeFormats() const { return m_timeFormats; }
    int languageIndexValue() const { return m_languageIndex; }
    bool settingsViewOpen() const { return m_inSettingView; }
    QTimer *autoSendTimer() const { return m_autoSendTimer; }
    GenerateData *generator() const { return m_generator; }
    KAVSettings *catalogue() const { return m_settings; }
    const QList<ScreenGroup *> &screenGroups() const { return m_screenGroups; }
    KAVScreen *currentScreen() const { return m_curScreen; }
    TCPServer &tcpServer() { return m_tcpServer; }
    QString downloadServiceKey() const { return m_downloadKey; }
    QString substitutionAlphabet() const { return m_substitutionAlphabet; }
    // The password a controller has when none was set (a setting; its default is the
    // factory value).
    QString defaultControllerPassword() const;

public slots:
    // --- extended inputs and Modbus ---------------------------------------------------------
    void setModbusBaudRate(QString v);
    QString extendedIOPinName() const;
    QString getIOEnabledPara() const;
    QString getSupportedFunctionsPara() const;
    void getScreenExtIO();
    void setScreenExtIO(QString index, QString val, bool bLock = false);
    void setScreenProgramExtFunction(QString val);
    void emitExtendedState();
    void openExtendedIOView();

    // --- messages to the operator --------------------------------------------------------
    void showMsg(QString content, int type = 0, QString para = QString());
    // How long an exchange with a controller may take, in ms: a command or a read of one
    // frame on the local network (kind 0), or a transfer waiting for the controller's next
    // reply (kind 1). The window ends a controller's line of a command or a send that long
    // (and a margin) after its work began when no answer came.
    int answerBoundMs(int kind) const;

    void emitClientList();
    QString localSavedPath() const { return m_appFolder; }
    QString systemSeparator() const { return m_tools.separator(); }
    int targetType() const { return 0; }
    void copyMsg(QString ss);

    // --- communication (controller protocol) -----------------------------------------
    void setLanMode(int mode);
    void sendUdpSearchCommand();
    void fnAutoSend();
    void generateComplete(bool bResult);

    // --- projects ---------------------------------------------------------------------
    void saveProject();

signals:
    void showMsgCalled(QString content, int type = 0, QString para = QString());
    void languageIndexChanged();
    void programCountChanged();
    void infoTimeZoneChanged();
    void backPressed();
    void VersionChanged();
    void isOpenAskDialogChanged();
    void showGuideViewChanged();
    void isAllReadyChanged();
    void showAgreement(int type);
    void showPrivacyView();
    void communicationModeChanged();
    void lanModeChanged();
    void generateCurrentScreenData(KAVScreen *screen);
    void clientStateChanged(QString num, QString ip, QString cardName, QString para, int olState,
                            QString cardNum, QString cardVer, QString cardPwd, QString savedPwd,
                            bool isLast);
    void serverStateChanged(int state);
    void canSendDataChanged();
    void btnFindCaptionChanged();
    void commandResult(uchar type, QString msg);
    // the project was written under that name by the operator's Save
    void projectSaved(QString name);
    void updateProcess(int msg);
    void allFontsChanged();
    void screenGroupModify(int type, QString para);
    void allScanNumsChanged();
    void programCanPasteChanged();
    void savedFileGot(QString para);
    void rectPosLeftChanged();
    void rectPosTopChanged();
    void rectWidthChanged();
    void rectHeightChanged();
    void showSplitWindow(int count, QString description);
    void rectSplitChanged();
    void screenExtentedIOChanged(QString para);
    void modbusSlaveResponseTimeChanged();
    void sensorTextColorChanged(int tp, QString clr);
    void maxAreaChanged();
    void scanStateChanged(bool isScanning);
    void correctScan(int val);
    void versionFound(int type, int v);
    void downloadCompleted(int type);
    void dlFilesNumChanged(int type, int dlFilesNum);
    void dlStatusChanged(int index, int dlStatus);
    void dlItemChanged(int index, QString para);

    // --- change signals of the editing state, in the groups the refresh chain emits ---
    // screen list and the current screen
    void allCardChanged();
    void allScanDescChanged();
    void allScanTypeChanged();
    void allWorkModeChanged();
    void colorCountChanged();
    void colorTypeChanged();
    void cpStatusChanged();
    void currentScreenIndexChanged();
    void currentScreenNameChanged();
    void extendedFunctionEnabledChanged();
    void extendedIOEnabledChanged();
    void mainViewEditionChanged();
    void needReCalcViewHeight();
    void scanTypeIndexChanged();
    void screenCanBothChanged();
    void screenCardChanged();
    void screenColorWayChanged();
    void screenCurrentScanDescChanged();
    void screenDataPolarityChanged();
    void screenHHXYChanged();
    void screenHeightChanged();
    void screenOEChanged();
    void screenQHXYChanged();
    void screenRotateChanged();
    void screenSMSPChanged();
    void screenScanChanged();
    void screenScanPerHeightChanged();
    void screenScanPerWidthChanged();
    void screenSettingLockChanged();
    void screenUseBKXCZChanged();
    void screenWidthChanged();
    void screenWorkModeChanged();
    void showClientByGroupChanged(bool showClientByGroup);
    void showColorsChanged();
    // programs
    void programBKParaChanged();
    void programIndexChanged();
    void programLaceParaChanged();
    void programPlayModeChanged();
    void programPlayModeParaChanged();
    void programResourceTypeStringChanged();
    // areas
    void rectBKParaChanged();
    void rectCountChanged();
    void rectIndexChanged(int index);
    void announcingAreasChanged();
    void rectLaceParaChanged();
    void rectMinHeightChanged();
    void rectMinWidthChanged();
    void rectTypeChanged();
    void rectXCZParaChanged();
    void resourceTypeStringChanged();
    void showJBSChanged();
    // the current item
    void canNextFrameChanged();
    void canPrevFrameChanged();
    void captureLengthChanged();
    void captureStartChanged();
    void curFrameChanged();
    void frameCountChanged();
    void heightAdjustmentChanged();
    void infoAddYChanged();
    void infoCharSPChanged();
    void infoColorChanged();
    void infoContentChanged();
    void infoDateColorChanged();
    void infoDateIsMoveLeftChanged();
    void infoDateMoveLeftSpeedChanged();
    void infoDateMultiLineChanged();
    void infoDateStaticTextChanged();
    void infoDateStaticTextColorChanged();
    void infoDial369ColorChanged();
    void infoDial369SizeChanged();
    void infoDial369StyleChanged();
    void infoDialColorChanged();
    void infoDialDateAddYChanged();
    void infoDialDateColorChanged();
    void infoDialDateFontIndexChanged();
    void infoDialDateFontSizeChanged();
    void infoDialDateStyleChanged();
    void infoDialOtherColorChanged();
    void infoDialOtherSizeChanged();
    void infoDialOtherStyleChanged();
    void infoDialWeekAddYChanged();
    void infoDialWeekColorChanged();
    void infoDialWeekFontIndexChanged();
    void infoDialWeekFontSizeChanged();
    void infoDialWeekStyleChanged();
    void infoFontBoldChanged();
    void infoFontIndexChanged();
    void infoFontItalicChanged();
    void infoFontSizeChanged();
    void infoFontUnderLineChanged();
    void infoFormatDateChanged();
    void infoFormatTimeChanged();
    void infoFormatWeekChanged();
    void infoGammaChanged();
    void infoGifSpeedChanged();
    void infoHSL_HChanged();
    void infoHSL_LChanged();
    void infoHSL_SChanged();
    void infoHourColorChanged();
    void infoImageDitherChanged();
    void infoImageFrameCountChanged();
    void infoIsPictureChanged();
    void infoMinuteColorChanged();
    void infoMirrorChanged();
    void infoOutlineColorChanged();
    void infoRepeatCountChanged();
    void infoRotateChanged();
    void infoRowSPChanged();
    void infoSecondColorChanged();
    void infoSensorParaChanged();
    void infoSensorSelfDefinedChanged(int type, QString para, int classIndex);
    void infoSensorTypeChanged();
    void infoSensorWarningChanged(QString infoSensorWarning);
    void infoShowDateChanged();
    void infoShowSpeedChanged();
    void infoShowStyleChanged();
    void infoShowTimeChanged();
    void infoShowWeekChanged();
    void infoStopChanged();
    void infoStretchModeChanged();
    void infoTextHeadCloseToTailChanged();
    void infoTextReverseChanged();
    void infoTimeColorChanged();
    void infoTimeDifferenceChanged();
    void infoToGrayChanged();
    void infoWeekColorChanged();
    void infoXAlignChanged();
    void infoYAlignChanged();
    void modbusBaudRateChanged();
    void modbusSlaveAddressChanged();
    void timerAccmulationChanged();
    void timerFirstUnitHoldChanged();
    void timerMultiLineChanged();
    void timerShowUnitChanged();
    void timerTargetDateChanged();
    void timerTargetTimeChanged();
    void timerTypeChanged();
    void timerUnitCaptionChanged();
    void videoDurationChanged();
    void videoFPSChanged();
    void refreshRect(int index);
    void refreshInfoList(QString content, int type);
    void refreshImage(QString para);
    // the preview with that id was drawn away from the window's thread: the canvas asks again
    void previewDrawn(QString para);
    void busyChanged();
    void infoOutofArea();
    void infoDateShowHeightChanged();
    void allScreenNameChanged();

private:
    // construction steps
    void createFolders();
    void loadPasswordHistory();
    void connectSignals();
    void measureNaturalSizes();
    void startAutoSendTimer();
    void releaseNetworkObjects();

public:
    // --- projects and the screen JSON -----------------------------------------------------
    // False when no project was read: the file is missing, or it could not be read (then
    // the current project and selection stay as they were).
    bool readProjectFile(const QString &name);
    bool writeProjectFile(const QString &name);
    QString projectFileName(const QString &name) const;
    Q_INVOKABLE void saveToFile(QString fileName);
    Q_INVOKABLE void openProjectFile(QString fileName);
    Q_INVOKABLE void getSavedFile();
    Q_INVOKABLE void removeSavedProjectFile(QString name);
    Q_INVOKABLE void removeVideoTmpFile();
    QJsonObject writeScreenJson(KAVScreen *screen) const;
    // A new screen from a screen document, or null (no "Screen", checksum failure).
    // *unknownArea becomes true when an area type this version lacks was turned into a
    // caption; it is never cleared (the caller clears and reports it).
    KAVScreen *readScreenJson(QJsonObject document, bool *unknownArea);
    QString currentProjectName() const { return m_projectName; }

    // --- fonts --------------------------------------------------------------------------------
    QStringList allFonts() const;
    Q_INVOKABLE int fontIndex(QString fontName) const;
    Q_INVOKABLE QString fontName(int index) const;
    Q_INVOKABLE void showSystemFonts(bool v);
    bool addLocalFont(QString path);
    KAVFontList *fontList() const { return m_fonts.get(); }

    // --- screens ---------------------------------------------------------------------
    Q_INVOKABLE void addScreen();

    // --- screen list and the current screen ---------------------------------------------
    int mainViewEdition() const;
    void setMainViewEdition(int edition);
    int colorType() const;
    void setColorType(int v);
    int colorCount() const;
    void setColorCount(int) {}
    QStringList allScreenName() const;
    int currentScreenIndex() const { return m_curGroupIndex; }
    void setCurrentScreenIndex(int v);
    QString currentScreenName() const;
    void setCurrentScreenName(const QString &v);
    int screenCard() const;
    void setScreenCard(int v);
    int screenScan() const;
    void setScreenScan(int scanNumber);
    int screenWork() const;
    void setScreenWork(int v);
    int screenWidth() const;
    void setScreenWidth(int v);
    int screenHeight() const;
    void setScreenHeight(int v);
    int screenColorWay() const;
    void setScreenColorWay(int v);
    int screenScanPerWidth() const;
    int screenScanPerHeight() const;
    QStringList allScanDesc() const;
    QStringList allScanNums() const;
    QStringList allCard() const;
    QStringList allWorkMode() const;
    QStringList allScanType() const;
    int scanTypeIndex() const;
    QString simpleScanPara() const;
    int screenQHXY() const;
    void setScreenQHXY(int) {}
    int screenHHXY() const;
    void setScreenHHXY(int) {}
    int screenRotate() const;
    void setScreenRotate(int v);
    bool screenSettingLock() const;
    void setScreenSettingLock(bool v);
    int screenOE() const;
    void setScreenOE(int v);
    int screenDataPolarity() const;
    void setScreenDataPolarity(int v);
    QString maxArea() const;
    QString screenCurrentScanDesc() const;
    bool screenUseBKXCZ() const;
    void setScreenUseBKXCZ(bool v);
    bool screenCanBoth() const;
    bool screenSMSP() const;
    void setScreenSMSP(bool v);
    bool cpStatus() const;
    void setCpStatus(bool v);
    bool settingLockReleased() const { return m_lockReleased; }

    Q_INVOKABLE void delScreen(int index);
    Q_INVOKABLE void refreshScreenName();
    Q_INVOKABLE QString screenParaDesc(int index) const;
    Q_INVOKABLE void setScanType(QString s);
    Q_INVOKABLE void setScreenHXY(int type, int val);
    Q_INVOKABLE void setScreenSimplePara(QString para);
    Q_INVOKABLE QString newUuid() const;

    // --- programs of the current screen ------------------------------------------------------
    int programCount() const;
    void setProgramIndex(int) {}
    int maxRectCount() const { return 8; }
    bool programCanPaste() const { return m_clipboard != nullptr; }
    int programPlayMode() const;
    void setProgramPlayMode(int v);
    QString programPlayModePara() const;
    void setProgramPlayModePara(const QString &p);
    QString programLacePara() const;
    void setProgramLacePara(const QString &v);
    QString programBKPara() const;
    void setProgramBKPara(const QString &v);
    Q_INVOKABLE void addProgram();
    Q_INVOKABLE void delProgram(int index);
    Q_INVOKABLE void clearProgram();
    Q_INVOKABLE void programEdit(int type, int index);
    Q_INVOKABLE bool programSelectedState(int index) const;
    Q_INVOKABLE void setProgramSelectedState(int index, bool chk);
    Q_INVOKABLE void exchangeInfo(int from, int to);
    Q_INVOKABLE QString getProgramContent(int index) const;
    // The first problem that stops the screen from being sent; empty when all is well.
    QString checkScreenBeforeSend(KAVScreen *screen);
    Q_INVOKABLE int laceHeight(QString strLace) const;
    // The current sheet's table drawn for its area into a preview file; its path, or "".
    Q_INVOKABLE QString printSheet(QString text);
    // The table editor on the current sheet item's table, run modally until it closes.
    Q_INVOKABLE void openTableEditor();
    // A worksheet chosen in QML, for the open table editor.
    Q_INVOKABLE void readSheet(QString name);
    KAVTableDialog *tableDialog() const;
    Q_INVOKABLE QString areaName(int idx = -1) const;
    static QString nameOfArea(const KAVRect *area);
    // True when a controller's reply frame accepts the command with that code.
    static bool checkReplyFrame(const QByteArray &reply, int command);

    // --- areas of the current program --------------------------------------------------------
    int rectCount() const;
    int rectType() const;
    int rectPosLeft() const;
    void setRectPosLeft(int v);
    int rectPosTop() const;
    void setRectPosTop(int v);
    int rectWidth() const;
    void setRectWidth(int v);
    int rectHeight() const;
    void setRectHeight(int v);
    QString rectLacePara() const;
    void setRectLacePara(const QString &v);
    QString rectBKPara() const;
    void setRectBKPara(const QString &v);
    QString rectXCZPara() const;
    void setRectXCZPara(const QString &v);
    int rectMinWidth() const;
    int rectMinHeight() const;
    Q_INVOKABLE bool addRect(int type, int subType = -1);
    Q_INVOKABLE void delRect(int index = 1);
    Q_INVOKABLE void clearRect();
    Q_INVOKABLE void setRectRect(int l, int t, int w, int h);
    Q_INVOKABLE void rectExpand(int type);
    Q_INVOKABLE void reLayoutRect(int index, KAVProgram *p = nullptr);
    Q_INVOKABLE void splitRect(bool showMsg = true);
    Q_INVOKABLE void setRectSplit(int index);
    // The split window's variants in the order it shows them: those that keep the areas'
    // present order first.
    Q_INVOKABLE QVariantList splitVariantOrder() const;
    // The handle of the shown screen, as field 0 of its preview ids; 0 without a screen.
    Q_INVOKABLE int screenHandle() const;
    // Whether slot index of the shown program holds an area.
    Q_INVOKABLE bool hasRect(int index) const;
    // The file names of the built-in border pictures, as the resources list them.
    Q_INVOKABLE QStringList builtInLaceNames() const;
    Q_INVOKABLE bool canRotate(int type) const;
    bool fitRectToContent(const QString &rectLace = QString(), const QString &programLace = QString());
    void clampRectToScreen(int index = -2);
    // After the current area's geometry changed by itself (a fit to its content, a clamp):
    // the change signals of what differs from before, which the canvas and the position
    // and size fields follow, so that they show it at once.
    void announceAreaGeometry(const QRect &before);
    // A typed size below what the current clock-like area's content needs: said with the
    // action's overlaps.
    void noteContentSize();
    QString splitDescription() const;
    bool canSplitProgram() const;
    // Geometry of all programs after the screen changed size or rotation.
    void relayoutAllPrograms(int dx);
    // The same without the refresh, for callers that refresh the program right after: each
    // refresh announces every area and redraws its preview.
    void relayoutEveryProgram(int dx);
    void relayoutProgram(KAVProgram *program, int dx);
    // The overlapping areas of each program of the current screen, before an action of the
    // editor moves or adds areas; after it, tellNewOverlaps says at once, with the message a
    // send would give, when the action made areas overlap that did not before.
    QHash<const KAVProgram *, QVector<QPair<int, int>>> overlapsNow() const;
    void tellNewOverlaps(const QHash<const KAVProgram *, QVector<QPair<int, int>>> &before);
    // The message of overlapping areas: the program, then each pair by the names its area
    // tabs show ("Caption 2" where the program has more than one caption).
    QString overlapText(const KAVProgram *program, int programIndex,
                        const QVector<QPair<int, int>> &pairs) const;
    // One action of the editor that may move, resize or grow areas (a typed position or
    // size, a drag, a change of content, font or size): when the outermost watch ends, the
    // overlaps the action made are said at once, with what else it has to tell (a note),
    // in one message. Inner watches, and tellNewOverlaps inside a watch, leave it to it.
    class OverlapWatch
    {
    public:
        explicit OverlapWatch(LEDManager *manager);
        ~OverlapWatch();
        OverlapWatch(const OverlapWatch &) = delete;
        OverlapWatch &operator=(const OverlapWatch &) = delete;

    private:
        LEDManager *m_manager;
    };
    // A line said with the overlaps when the current watch ends (alone when there are none).
    void noteForOverlapWatch(const QString &text);
    // An added area put over others while a division of the program is offered: the offer
    // comes first, and when it is left without a division the overlap is said.
    Q_INVOKABLE void tellOverlapsLeftBySplitOffer();
    void unrotateScreen();
    void rotateScreen(int code);
    KAVAreaLayout *areaLayout() const { return m_layout.get(); }

    // --- extended inputs, Modbus and sensor areas of the screen --------------------------------
    QString modbusBaudRate() const;
    int modbusSlaveAddress() const;
    void setModbusSlaveAddress(int v);
    QString modbusSlaveResponseTime() const;
    void setModbusSlaveResponseTime(const QString &v);
    Q_INVOKABLE bool hasSpecialRect(int type, int st = -1) const;
    Q_INVOKABLE int sensorRectCount(int type) const;
    Q_INVOKABLE QString sensorActionPara(int sensorType, int index, int paraType) const;
    Q_INVOKABLE void setSensorColor(int tp, QString clr);
    Q_INVOKABLE void setSensorSelfDefinedType(int type, int classIndex = -1);
    Q_INVOKABLE void setSensorSelfDefinedString(QString para, int classIndex = -1);

    // --- refresh of the editing state and the previews ---------------------------------
    Q_INVOKABLE void refreshNow();
    void refreshScreen();
    void refreshAreaState(bool withPreview);
    void keepSingleItem();
    void emitItemSignals(bool withPreview);
    // "handle-K)SP(V-program-K)SP(V-area-K)SP(V-item" of the current item.
    QString previewId() const;
    // The preview id of item of an area of the project, empty when no screen holds it.
    QString previewIdOf(const KAVRect *area, int item) const;
    // An area that is not the current one changed: the canvas draws it again when it shows it.
    void announceArea(const KAVRect *area, int item);

    // --- selection of the current program, area and item ---------------------------------
    Q_INVOKABLE void setShowProgramIndex(int index);
    void refreshProgram();
    bool announcingAreas() const { return m_announcingAreas > 0; }
    // Around a pass over the areas; the end comes once the area to be left current is
    // current again, before it is announced.
    void beginAnnouncingAreas();
    void endAnnouncingAreas();
    Q_INVOKABLE void setShowRectIndex(int index, bool refresh = true);
    // Names the current area by its serial, which no other area of the run is given (empty
    // without one): a field that shows an area's value writes only while this still names it.
    Q_INVOKABLE QString currentAreaKey() const;
    Q_INVOKABLE void setShowInfoIndex(int index);
    // The texts of the current area's items, in their order (empty without an area).
    Q_INVOKABLE QStringList rectInfoContents() const;
    KAVProgram *currentProgram() const { return m_curProgram; }
    KAVRect *currentRect() const { return m_curRect; }
    KAVInfo *currentInfo() const { return m_curInfo; }
    int programIndex() const { return m_programIndex; }
    int rectIndex() const { return m_rectIndex; }
    int infoIndex() const { return m_infoIndex; }

    // --- items of the current area, video range, pages, colours and panel queries -----------
    Q_INVOKABLE void addCaption(QString para);
    Q_INVOKABLE void clearCaption();
    Q_INVOKABLE void deleteCaption(int index);
    Q_INVOKABLE void showNextProgram(bool bNext);
    Q_INVOKABLE void resetImageRect(QString para);
    Q_INVOKABLE void setSensorSelfDefinedModel(int index, int classIndex = -1);
    int captureStart() const;
    void setCaptureStart(int v);
    int captureLength() const;
    void setCaptureLength(int v);
    int videoDuration() const;
    int videoFPS() const;
    Q_INVOKABLE int videoSkipping() const;
    int frameCount() const;
    int curFrame() const;
    bool canPrevFrame() const;
    bool canNextFrame() const;
    Q_INVOKABLE void showNextFrame(bool next);
    QStringList showColors() const;
    bool showJBS() const;
    void setShowJBS(bool) {}
    Q_INVOKABLE void showColorPicker(int type, QString clr);
    Q_INVOKABLE void showSheetsDialog(QString sheetName);
    Q_INVOKABLE bool hasBackground(int type = 0) const;
    Q_INVOKABLE bool hasDateRect() const;
    Q_INVOKABLE void changeBKXCZPara(int type);
    Q_INVOKABLE void updateSettings(bool bUpdate = false);
    // True when a colour picker of that type has a field to write to.
    bool colourPickerTargetExists(int type) const;

public slots:
    int rectInfoCount() const;

signals:
    void showColorPickerCalled(int type, QString clr);
    void showSheets(QString sheetName);

public:

    // --- the current item: its fields as the property panels edit them ----------------
    // The stored forms of these members are one table (KAVItemSetter); the getters and
    // setters read and write through it, the special ones are written out.
    QString infoContent() const;
    void setInfoContent(QString v);
    int infoShowStyle() const;
    void setInfoShowStyle(int v);
    int infoShowSpeed() const;
    void setInfoShowSpeed(int v);
    int infoStop() const;
    void setInfoStop(int v);
    int infoFontIndex() const;
    void setInfoFontIndex(int v);
    int infoFontSize() const;
    void setInfoFontSize(int v);
    bool infoToGray() const;
    void setInfoToGray(bool v);
    bool infoImageDither() const;
    bool infoTextHeadCloseToTail() const;
    QString infoColor() const;
    void setInfoColor(QString v);
    bool infoFontBold() const;
    void setInfoFontBold(bool v);
    bool infoFontItalic() const;
    void setInfoFontItalic(bool v);
    bool infoFontUnderLine() const;
    void setInfoFontUnderLine(bool v);
    int infoAddY() const;
    void setInfoAddY(int v);
    int heightAdjustment() const;
    void setHeightAdjustment(int v);
    int infoXAlign() const;
    void setInfoXAlign(int v);
    int infoYAlign() const;
    void setInfoYAlign(int v);
    int infoCharSP() const;
    void setInfoCharSP(int v);
    int infoRowSP() const;
    void setInfoRowSP(int v);
    bool infoTextReverse() const;
    void setInfoTextReverse(bool v);
    QString infoOutlineColor() const;
    int infoStretchMode() const;
    void setInfoStretchMode(int v);
    int infoHSL_H() const;
    void setInfoHSL_H(int v);
    int infoHSL_S() const;
    void setInfoHSL_S(int v);
    int infoHSL_L() const;
    void setInfoHSL_L(int v);
    double infoGamma() const;
    void setInfoGamma(double v);
    int infoRotate() const;
    void setInfoRotate(int v);
    bool infoIsPicture() const;
    bool infoMirror() const;
    void setInfoMirror(bool v);
    int infoGifSpeed() const;
    void setInfoGifSpeed(int v);
    // Frames of the catalogue picture the item names; 0 for anything else.
    int infoImageFrameCount() const;
    int infoRepeatCount() const;
    int infoSensorType() const;
    QString infoSensorPara() const;
    QString infoSensorWarning() const;
    QString infoSensorClassSplitChar() const;
    QString infoSensorParaSplitChar() const;
    QString infoSensorSelfDefinedSplitChar() const;
    QString infoSensorSelfDefinedStringSplitChar() const;
    // dial clocks
    QString infoDialColor() const;
    void setInfoDialColor(QString v);
    QString infoHourColor() const;
    void setInfoHourColor(QString v);
    QString infoMinuteColor() const;
    void setInfoMinuteColor(QString v);
    QString infoSecondColor() const;
    void setInfoSecondColor(QString v);
    int infoTimeDifference() const;
    int infoDialDateStyle() const;
    void setInfoDialDateStyle(int v);
    int infoDialDateFontIndex() const;
    void setInfoDialDateFontIndex(int v);
    int infoDialDateFontSize() const;
    void setInfoDialDateFontSize(int v);
    QString infoDialDateColor() const;
    void setInfoDialDateColor(QString v);
    int infoDialDateAddY() const;
    void setInfoDialDateAddY(int v);
    int infoDial369Style() const;
    void setInfoDial369Style(int v);
    QString infoDial369Color() const;
    void setInfoDial369Color(QString v);
    int infoDial369Size() const;
    void setInfoDial369Size(int v);
    int infoDialOtherStyle() const;
    void setInfoDialOtherStyle(int v);
    QString infoDialOtherColor() const;
    void setInfoDialOtherColor(QString v);
    int infoDialOtherSize() const;
    void setInfoDialOtherSize(int v);
    int infoDialWeekStyle() const;
    void setInfoDialWeekStyle(int v);
    int infoDialWeekFontIndex() const;
    void setInfoDialWeekFontIndex(int v);
    int infoDialWeekFontSize() const;
    void setInfoDialWeekFontSize(int v);
    QString infoDialWeekColor() const;
    void setInfoDialWeekColor(QString v);
    int infoDialWeekAddY() const;
    void setInfoDialWeekAddY(int v);
    // dates and times
    bool infoShowDate() const;
    void setInfoShowDate(bool v);
    bool infoShowWeek() const;
    void setInfoShowWeek(bool v);
    bool infoShowTime() const;
    void setInfoShowTime(bool v);
    int infoFormatDate() const;
    void setInfoFormatDate(int v);
    int infoFormatTime() const;
    void setInfoFormatTime(int v);
    int infoFormatWeek() const;
    void setInfoFormatWeek(int v);
    QString infoDateColor() const;
    void setInfoDateColor(QString v);
    QString infoWeekColor() const;
    void setInfoWeekColor(QString v);
    QString infoTimeColor() const;
    void setInfoTimeColor(QString v);
    bool infoDateMultiLine() const;
    void setInfoDateMultiLine(bool v);
    int infoDateShowHeight() const;
    void setInfoDateShowHeight(int v);
    bool infoDateIsMoveLeft() const;
    void setInfoDateIsMoveLeft(bool v);
    int infoDateMoveLeftSpeed() const;
    void setInfoDateMoveLeftSpeed(int v);
    QString infoDateStaticText() const;
    void setInfoDateStaticText(QString v);
    QString infoDateStaticTextColor() const;
    void setInfoDateStaticTextColor(QString v);
    Q_INVOKABLE void resetDateFormat();
    // timers
    QString timerTargetDate() const;
    void setTimerTargetDate(QString v);
    QString timerTargetTime() const;
    void setTimerTargetTime(QString v);
    bool timerMultiLine() const;
    void setTimerMultiLine(bool v);
    QString timerShowUnit() const;
    void setTimerShowUnit(QString v);
    QString timerUnitCaption() const;
    void setTimerUnitCaption(QString v);
    int timerFirstUnitHold() const;
    void setTimerFirstUnitHold(int v);
    int timerType() const;
    bool timerAccmulation() const;
    void setTimerAccmulation(bool v);

    // Puts another layout engine under the fit checks of the clock-like items (a test's
    // measure); the drawer is the one in use until then.
    void setLayoutMeasure(std::function<KAVAreaLayout::Layout(KAVInfo *, int, int, int)> measure);
    // The table of the item's fields and their forms.
    const KAVItemSetter &itemSetter() const;

public slots:
    void setInfoSensorType(int kind);
    void setInfoSensorPara(QString text);
    void setInfoSensorWarning(QString text);
    void setInfoTextHeadCloseToTail(bool v);
    void setInfoImageDither(bool v);
    void setInfoRepeatCount(int v);
    void setInfoOutlineColor(QString v);
    void setInfoTimeDifference(int v);
    void setTimerType(int v);

public:
    // --- backgrounds, borders and catalogue pictures -------------------------------------
    // The pickers and panels reach the resource catalogue here (KAVResourceBridge).
    QStringList resourceTypes() const;
    QString resourceTypeString() const;
    QString programResourceTypeString() const;
    Q_INVOKABLE int backgroundTypeIndex(QString type) const;
    Q_INVOKABLE QString backgroundType(int index) const;
    Q_INVOKABLE QStringList resourceTypesReal() const;
    Q_INVOKABLE QStringList resourceImages(QString type = QString()) const;
    Q_INVOKABLE QStringList resourceImagesPart(QString para, QString type = QString()) const;
    Q_INVOKABLE QString firstResImagePath(QString para) const;
    Q_INVOKABLE QString transResImageToQml(QString para) const;
    Q_INVOKABLE QString transformBKPara(QString para) const;
    Q_INVOKABLE QString transformLacePara(QString para) const;
    // Type 0 and 1 hand a background selection on; type 2 gives the current picture area
    // one item per reference.
    Q_INVOKABLE void setResSelected(int type, QString indexs);
    // "type-index": removes an imported or downloaded item, unless the project uses it.
    Q_INVOKABLE void removeImportedImage(QString para);
    Q_INVOKABLE void openResourceImagesSelector();
    Q_INVOKABLE void openBackgroundEditor(int nType, QString resType);
    // Every screen of the open project, all editions and colour classes.
    QList<KAVScreen *> projectScreens() const;

signals:
    // flag 0: the item at index now has address para; 1: an item with address para was
    // appended; 2: the item at index was removed (its slot stays, empty: positions of the
    // category never move).
    void resourceItemChanged(QString type, int index, QString para, int flag);
    void resourceSelectedImageIndexChanged(int type, QString indexs);
    void openBackgroundEditorMsg(int type, QString resType, QString bkPara);
    void openResourceImagesSelectorMsg(QString para);
    void resourceTypesChanged();

private:
    QVector<KAVItemSetter::Row> itemRows() const;
    QVector<KAVItemSetter::Row> clockItemRows() const;
    QVariant itemValue(const char *property) const;
    void setItemValue(const char *property, const QVariant &value);
    // Emits a property's change signal (with its value when the signal takes one).
    void notifyProperty(const QByteArray &property);
    // The font index rule: the toggle entry shows or hides the system fonts.
    void setFontIndexOf(const char *property, int v, void (KAVInfo::*setFamily)(const QString &));
    // A new target date or time of the timer, checked against now and the timer type.
    void setTimerTarget(const char *property, const QString &v, bool isDate);
    mutable std::unique_ptr<KAVItemSetter> m_itemSetter;

    // --- media import: file requests, imported pictures, the crop hand-off ---------------
public:
    // Kind of the last file request (the kinds of KAVMediaImport); -1 before the first.
    int fileDialogType() const { return m_fileDialogType; }
    // Bytes the next direct transfer sends (a firmware file's, or play data).
    QByteArray transferImage() const { return m_transferImage; }
    // Calls handed to members whose subsystem is not built yet, in order: the member's
    // name, then its arguments.
    const QList<QVariantList> &handedOn() const { return m_handedOn; }
    KAVMediaImport *mediaImport() const;
    Q_INVOKABLE void selectFileByDialog(int type, QString path);
    Q_INVOKABLE void deleteFile(QString path);
    // A preview picture of rich text in its stored form at the current area's width; its path.
    Q_INVOKABLE QString printRichText(QString text);
    Q_INVOKABLE void openCuttingView();
    Q_INVOKABLE void imageIntercepted(QString para);
    Q_INVOKABLE void openIOSEditor(int) {}
    Q_INVOKABLE void addUserColor(QColor c, int type = 0);
    // The controller the following commands address (a seam until the controller list).
    Q_INVOKABLE void setClientNum(QString num);
    QString clientNum() const { return m_clientNum; }

public slots:
    void openFileDialog(int type);
    void handleGetImageFile(QString path);
    void handleGetIOSImageFile(const void *, ulong, int) {}
    void handleProgress(double percent, int cur, int all);
    void handleResult(QString reason);
    // Seams of the controller side: they record the call and send nothing.
    void upgradeController(QString path, int type = 1);
    void saveDataToFile(QString folder);
    void transferDirect(int delaySeconds, int kind);

signals:
    void progressChanged(QString val, int cur, int all, bool bClose);
    void imageSelected(QString path, int cLeft, int cTop, int cWidth, int cHeight);
    void cloudOperate(int type, QString para);
    void switchToProgramView();

public:
    bool busy() const { return m_busy; }
    // Waits for the pictures being read and the previews being drawn away from the window's
    // thread, and hands in their results (tests).
    void finishWorkAside();
    // Draws the previews of large pictures away from the window's thread (the image provider's).
    LEDPreviewWork *previewWork() const { return m_previewWork; }

private:
    int importIntoCatalogue(const QString &file, int category = -1);
    // Imports file into category (-1: that of picture items) and gives its position to use on
    // the window's thread, unless alive() says that what it was chosen for went meanwhile.
    void importThen(const QString &file, int category, std::function<bool()> alive,
                    std::function<void(int index, bool later)> use);
    KAVWorkQueue *importQueue();
    void noteBusy();
    void addPictureItem(KAVRect *area, int index, bool later);
    void importPictureItem(const QString &file);
    // The current video item takes file when it is a video it can show; otherwise it keeps
    // what it had and the operator is told why.
    void takeVideo(const QString &file);
    void importBackground(const QString &file, bool program);
    // A program background of its own replaces the backgrounds of its areas, and their
    // textures unless the screen (null: none) uses both; whether the texture went too.
    static bool giveAreaBackgroundUp(KAVRect *area, const KAVScreen *screen);
    // The screen of the project that holds the program; null when none does.
    KAVScreen *screenHolding(const KAVProgram *program) const;
    void importCategoryImage(const QString &file, int kind);
    void takeFirmware(const QString &file, bool controllerList);
    // Reports a picture that was not imported; message: the import's own text for the
    // failure, when it has one.
    void reportImportFailure(int failure, const QString &message = QString(), const QString &file = QString());
    // Made on first use (shared_ptr: this header needs no complete type to delete it).
    mutable std::shared_ptr<KAVMediaImport> m_import;
    std::shared_ptr<KAVWorkQueue> m_importQueue; // made on first use
    LEDPreviewWork *m_previewWork = nullptr;     // a child: its drawings go with the program
    bool m_busy = false;
    int m_fileDialogType = -1;
    QPointer<KAVTableDialog> m_tableDialog; // the open table editor; it deletes itself on closing
    QByteArray m_transferImage;
    QList<QVariantList> m_handedOn;
    QLocale::Country m_systemCountry = QLocale::AnyCountry; // AnyCountry: ask the system
    int m_needLogin = 0;
    QString m_clientNum;
    // The transfer image holds a firmware file's bytes (a direct or local-network upgrade),
    // which no controller asking for play data is given.
    bool m_transferImageIsFirmware = false;
    // TCP-server upgrades: the firmware file (sent from its fifth byte, without its length
    // field) with the byte sum of what is sent, and the controllers that passed the model
    // check and were sent the upgrade header (true once the image went).
    QByteArray m_serverFirmware;
    quint32 m_serverFirmwareSum = 0;
    QHash<QString, bool> m_serverUpgrades;
    // Server clients sent such a frame, until when their answer 88 is that frame's own.
    QHash<QString, qint64> m_quietAnswerDue;

private:
    // After a project was read: the current screen, program, area and item, made whole.
    void selectAfterReading();
    KAVInfo *placeholderItem();
    // The area's first item, or the placeholder when it has none.
    KAVInfo *firstItemOf(KAVRect *area);
    // A new area with its item in a program (for templates: not always the current one).
    KAVRect *newAreaIn(KAVProgram *program, int type);
    // After areas were deleted wholesale: the current area and item are valid again.
    void ensureSelectionValid();
    int programLace() const;
    void announceSensorLevels(bool kept);
    // Sensor kinds of the first items of every sensor area of the current screen.
    QList<int> sensorKindsOnScreen() const;
    // Hands the current screen's parameter text to the controller.
    void sendScanPara();
    // Turns every program of the current screen single-colour; true when anything changed.
    bool makeProgramsSingleColour();
    KAVScreen *newScreen(int edition, bool fullColor, int scanNumber, int width, int height);
    // A new screen's first program with one area filling it and a caption item.
    void fillNewScreen(KAVScreen *screen, int slot);

    QApplication *m_app;
    QQmlEngine *m_engine;
    int m_languageIndex;
    std::function<void()> m_quitAction;

    // member objects
    KAVCrypto m_crypto;
    TCPServer m_tcpServer;
    KAVCommand m_command;
    KAVPublicTools m_tools;
    QTcpSocket *m_downloadSocket = nullptr;

    // owned objects
    LEDImageDrawer *m_drawer = nullptr;
    GenerateData *m_generator = nullptr;
    QTimer *m_testScanTimer = nullptr;
    QTimer *m_networkPasswordTimer = nullptr;
    QTimer *m_onlineCheckTimer = nullptr;
    QTimer *m_searchRepeatTimer = nullptr;
    QTimer *m_autoSendTimer = nullptr;
    QUdpSocket *m_searchSocket = nullptr;
    QUdpSocket *m_secondSocket = nullptr;
    quint16 m_searchPort = 0;
    KAVRectSplit *m_split = nullptr;
    QTranslator *m_translator = nullptr;
    QTranslator *m_startupTranslator = nullptr;
    KAVSettings *m_settings = nullptr;
    KAVResource *m_resource = nullptr;

    // folders, with a trailing "/"
    QString m_appFolder;
    QString m_pwdFolder;
    QString m_downloadFolder;
    QString m_laceFolder;
    QString m_xczFolder;
    QString m_backgroundFolder;
    QString m_thumbFolder;
    QString m_fontFolder;
    QString m_firmwareFolder;
    QStringList m_remoteFolders; // relative folders of the download server

    // values the constructor sets
    QString m_version;
    QString m_substitutionAlphabet;
    QString m_simplePasswordWarning;
    bool m_ignoreSimplePassword = false;
    QString m_phoneKey;
    QString m_downloadKey;
    int m_communicationMode = -1;
    int m_lanMode = 0;
    QString m_directAddress;
    QString m_autoSendPara;
    bool m_autoSend = false;
    bool m_showGuide = false;
    QString m_lastPassword;
    bool m_lockReleased = false;
    QString m_projectName;
    int m_dlKind = -1;
    int m_dlIndex = -1;
    int m_dlProgress = 100;
    bool m_dlFileFailed = false; // the file just received could not be used
    // resource downloads (cloud)
    QString m_dlCategory;
    QList<int> m_dlQueue;
    // files of the queue whose connection broke off; the rest went on over a new connection
    QList<int> m_dlBroken;
    int m_dlRetry = 0;
    bool m_dlConnecting = false;  // the connection is being made
    bool m_dlAwaitingOk = false;  // authentication sent, "OK" not yet read
    bool m_dlBusy = false;        // an index or a file is being fetched
    KAVDownloadProtocol::Receiver m_dlReceiver;
    QTimer *m_dlWait = nullptr;   // the connection's or the next answer's wait
    int m_dlWaitMs = 0;
    QString m_dlServerText;       // "host:port" of the download server
    void dlConnectServer();
    void dlOnConnected();
    // Writes a request whose answer is then awaited.
    void dlSend(const QByteArray &request);
    void dlArmWait(int ms);
    void dlWaitRanOut();
    void dlOnReadyRead();
    void dlReadSome();
    void dlOnSocketError();
    void dlRequestIndex();
    void dlRequestFile();
    void dlIndexReceived(const QByteArray &content);
    void dlFileReceived();
    bool dlStoreFile(DownloadTask &task);
    void dlReportUnreachable();
    void dlReportFailure();
    // A download of fonts, firmware or backgrounds that ended on its way: said with what
    // failed and whether trying again can help (code 0xF9, the download's failure).
    enum class DlBreak { KeyRefused, ConnectionLost, Stalled };
    void dlReportBreak(DlBreak how);
    // text, and then the files that broke off on the way and those of the queue never fetched,
    // each named once; the queue is emptied.
    QString dlWithUnfetched(QString text);
    QString dlNames(const QList<int> &indexes) const;
    void dlCloseSocket();
    QString dlRequestPath(const DownloadTask &task) const;
    QString dlLocalPath(const DownloadTask &task) const;
    int m_searchCount = 0;
    bool m_inSettingView = false;

    // lists
    QList<PwdUsageRecord> m_pwdHistory;
    QStringList m_timeZonesCn;
    QStringList m_timeZonesEn;
    QStringList m_dateFormats;
    QStringList m_timeFormats;
    QList<DownloadTask> m_downloadTasks;

    // the project being edited
    QList<ScreenGroup *> m_screenGroups;
    int m_curGroupIndex = 0;
    KAVScreen *m_curScreen = nullptr;
    KAVProgram *m_curProgram = nullptr;
    KAVRect *m_curRect = nullptr;
    KAVInfo *m_curInfo = nullptr;
    int m_programIndex = 0;
    int m_rectIndex = -1;
    int m_infoIndex = 0;
    int m_announcingAreas = 0; // refreshes passing over the areas, nested
    KAVInfo *m_placeholder = nullptr; // current item of an area without items
    KAVProgram *m_clipboard = nullptr; // the copied program
    std::unique_ptr<KAVAreaLayout> m_layout;
    std::unique_ptr<KAVScreenJson> m_json;
    std::unique_ptr<KAVProjectStore> m_store;
    // the project of the last run (LEDManager_lastrun.cpp)
    std::unique_ptr<KAVAutosave> m_autosave;
    QString m_unreadableProject; // the file the last read found but could not read
    // The file at the place of the project of the last run that is not written over while
    // it is there (it could not be read or kept as read, and not moved aside).
    QString m_lastRunBlocker;
    QString m_saveFailure; // the system's reason for the last failed write of a project
    bool m_videoLibrariesSaid = false; // a project's videos without FFmpeg: said once
    bool m_leaveUnsaved = false;  // the operator chose to leave without saving
    bool m_termsDeclined = false;
    QString m_overlapAfterSplitOffer; // what tellOverlapsLeftBySplitOffer says, once
    int m_overlapWatchDepth = 0;
    QHash<const KAVProgram *, QVector<QPair<int, int>>> m_overlapsBeforeWatch;
    QString m_overlapWatchNote;
    // What the disk held when the program started: the settings file (its bytes, or absent)
    // and the files and folders of the data folder, for declineTerms to go back to.
    struct StartDisk
    {
        QString settingsFile;
        bool settingsExisted = false;
        QStringList settingsFolders; // the settings file's folder and its parents that were not there
        QByteArray settingsBytes;
        QString dataFolder;
        QStringList dataEntries;
    } m_startDisk;
    void noteStartDisk();
    void takeBackStartWrites();
    QStringList m_startMessages;
    // While the last run's project is read at the start there is no window to tell yet.
    bool m_holdMessages = false;
    void tellReadResult(const QString &message);
    void openLastRunProject();
    bool writeLastRun(const QByteArray &text);
    void leave(bool save);
    std::unique_ptr<KAVFontList> m_fonts;
    bool m_unknownArea = false; // a document held an area type this version lacks
    bool m_showClientByGroup = false;

    // --- finding controllers: discovery, the controller list, status reports, the TCP
    //     server and the command routes (LEDManager_discovery.cpp, LEDManager_routes.cpp) ---
public:
    // The follow-up the TCP-server path owes controllers after a frame.
    struct PostSendAction
    {
        QStringList waiting;
        int code = 0;
        QString schedule;
    };
    // What a LAN query of a controller added by address found.
    struct AddedQuery
    {
        bool connected = false;
        QString name;
        QString password;
    };

    QString btnFindCaption() const;
    bool canSendData() const;
    bool showClientByGroup() const { return m_showClientByGroup; }
    int cloudStatus() const { return m_cloudStatus; }
    KAVControllerList &controllerList() { return *m_controllerList; }
    quint16 searchPort() const { return m_searchPort; }
    quint16 statusPort() const { return m_statusPort; }
    Q_INVOKABLE bool isSearching() const { return m_searching; }
    bool searchRunning() const;
    QTimer *onlineTimer() const { return m_onlineCheckTimer; }
    QTimer *searchTimer() const { return m_searchRepeatTimer; }
    QTimer *networkPasswordTimer() const { return m_networkPasswordTimer; }
    PostSendAction &postSendAction() { return m_postSendAction; }
    QString serverAddressText() const { return m_serverAddressText; }
    // While set, status reports answer clientIPSettingGot instead of list updates.
    void setIpSettingListen(bool on) { m_ipSettingListen = on; }
    // "v<byte 0 − 16>.<high nibble><low nibble>" of two version bytes.
    static QString versionText(int b0, int b1);
    // The blocking part of a LAN command (pool thread): the status text to show, empty
    // when a payload other than 88 came back, which then replaces frame.
    static bool commandToHost(const QHostAddress &ip, QByteArray &frame, const QString &num,
                              char type, bool wait, QString *status);
    // Workers' bodies of the parameter probe and the added-controller query.
    static QString probeParaOf(const QString &num, const QString &ip);
    static AddedQuery queryAddress(const QString &ip);
    // Waits for data on a connected socket: −1 when none came, else the reply's size.
    static int readReply(QTcpSocket *socket, QByteArray &reply);
    // Whether a send is walking its queue, and that job's targets (the send queue sets them).
    bool sendQueueWalking() const { return m_sendQueueWalking; }

    Q_INVOKABLE void findNetworkController(bool bBegin);
    Q_INVOKABLE QStringList localIPAddress() const;
    Q_INVOKABLE void refreshBtnCaption(int ol, int all);
    Q_INVOKABLE void addNetworkController(QString ip, int screenIndex);
    Q_INVOKABLE void delNetworkController(QString ip);
    Q_INVOKABLE void setShowClientByGroup(bool value);
    Q_INVOKABLE void setNetClientPara(QString num, QString para);
    Q_INVOKABLE void setNetworkPassword(QString pwd, QString num, bool bSave = true);
    Q_INVOKABLE void setNetworkOneCardPwd(QString num, QString pwd, bool bSave = true);
    Q_INVOKABLE void setNetworkCardPwdToIni(QString num, QString pwd);
    Q_INVOKABLE bool startTcpServer();
    Q_INVOKABLE void stopTcpServer();
    Q_INVOKABLE void setServerIP(QString ip, int port);
    void sendBroadcast();
    void checkOnline();
    void readSearchReplies();
    void readStatusReplies();
    void pollAddedControllers();
    // quiet: a frame no operation of the operator's follows (the scan parameters after a
    // change of the screen): its success shows on no controller row; a failure still does.
    void sendFrameToTargets(QByteArray frame, char type, bool wait, int mode = -1, bool quiet = false);
    // The same to the controllers given.
    void sendFrameTo(const QStringList &targets, QByteArray frame, char type, bool wait, int mode = -1,
                     bool quiet = false);
    // The controller numbers of the selection, without the screen index a send's entries
    // carry ("101@0" is controller 101), empty entries left out.
    QStringList selectedControllers() const;
    void sendNetworkPassword(const NetworkControllerInfo *entry, QString pwd, bool bSave);
    // quiet: a success is the caller's alone, no controller row shows it; a failure is told.
    void sendCommandToHost(QHostAddress ip, QByteArray frame, QString num, char type, bool wait,
                           bool quiet = false);
    // The window's half of a LAN frame: its status, or the answer other than 88 it brought.
    void lanCommandEnded(const QString &num, const QString &status, const QByteArray &reply, bool quiet);
    // The controller replies of the TCP-server mode (their handling belongs to the transfer).
    void onClientData(QString num, QByteArray data);

signals:
    void clientSearched(QString num, QString name, QString mac, QString ip);
    void searchRunningChanged();
    void clientReport(QString num, QString card, QString ver);
    void clientIPSettingGot(QString num, QString name, int type, QString ip, QString mask,
                            QString gateway, QString dns, QString server, QString port, QString mac);
    void sendByNetStateChanged(QString num, QString status, int ol);
    void serverStarted();
    void cloudStatusChanged();
    // A LAN command's reply other than 88, handed back to whoever asked.
    void commandReplied(QString num, QByteArray payload);

private:
    void setUpControllerDiscovery();
    void searchTick();
    void forwardServerClientState(QString num, QString ip, QString name, QString para, int state);
    void applyProbe(QString num, QString ip, QString cardName, QString para, int olState);
    void applyQuery(QString ip, bool connected, QString name, QString password);
    void handleStatusPayload(const QByteArray &payload, const QHostAddress &sender);

    std::unique_ptr<KAVControllerList> m_controllerList;
    std::shared_ptr<KAVTaskRelay> m_relay; // the outcomes of LAN frames are told through it
    QSet<QString> m_addedPolls; // added controllers whose poll is queued or running
    // transfers whose bound passed and that still let go (the direct one as ""): their
    // final line has been told
    QSet<QString> m_lapsedTransfers;
    // SMS verification codes (cloud)
    KAVSmsVerification *m_sms = nullptr;
    void setUpSmsVerification();
    quint16 m_statusPort = 0;
    bool m_searching = false;
    bool m_serverRunning = false;
    int m_onlineCount = 0;
    int m_listedCount = 0;
    bool m_ipSettingListen = false;
    QString m_serverAddressText;
    QString m_wifiName;
    PostSendAction m_postSendAction;
    bool m_sendQueueWalking = false;
    QStringList m_currentJobTargets;

public:
    // --- main-window shell (LEDManager_shell.cpp) -------------------------------------
    bool autoSend() const { return m_autoSend; }
    void setAutoSend(bool on);
    // Rewrites "AutoSend.log" in the application folder with one time-stamped line.
    Q_INVOKABLE void writeLog(QString str);
    QString account() const;
    Q_INVOKABLE bool agreeStatement(QString phoneNum = QString());
    // The password digest: 32 hex characters, or 12 alphabet characters with the flag.
    QString md5Code(const QByteArray &text, bool flag) const;
    // The country needLogin reads; AnyCountry (the default) asks the system locale.
    void setSystemCountry(QLocale::Country country) { m_systemCountry = country; }
    // The names the language popup shows, each in its own language, in index order.
    Q_INVOKABLE QStringList languageShownNames() const;

public slots:
    void setAccount(QString account);
    int needLogin();
    // Seams of the controller and cloud sides the main window reaches: each records the
    // call; those that would talk to a controller answer as when none answers.
    void readCmdSetting(int type);
    void showChangeWiFiNameView();
    void showChangeWiFiPwdView();
    void upgradeSpecial();
    void cmd_readProgram();
    void cmd_readProgram(QString num);
    void initialization(int type);
    void changeWiFiPwdByOpId();

signals:
    void autoSendChanged();
    void accountChanged();
    void permissionRequired(QString permission);

public:
    // --- Exchanges with controllers, one path for all of them (LEDManager_exchange.cpp) ------
    // Each controller's exchanges run one at a time, away from the window's thread; while
    // they run the window shows whom it waits for and how long each may still take.
    Q_PROPERTY(bool controllerWaiting READ controllerWaiting NOTIFY controllerWaitChanged)
    Q_PROPERTY(QString controllerWaitText READ controllerWaitText NOTIFY controllerWaitChanged)
public:
    bool controllerWaiting() const;
    QString controllerWaitText() const;
    KAVExchangeQueue &exchanges() { return *m_exchanges; }
    // A direct exchange as its worker holds it: a copy of the link with its passwords, the
    // frame builders' cipher flag, and the connection's result code (KAVDirectLink).
    struct DirectCall
    {
        KAVDirectLink link;
        int encrypt = 1;
        QString defaultPassword;
        int code = KAVDirectLink::NotConnected;
        bool noAnswer = false; // a request after the connection went unanswered
        bool onHotspot = false; // the computer is on the controller's network
    };
    // body: the conversation on a worker, after the connection was made (code 0); it may set
    // code. done: on the window's thread, with what the exchange learned applied.
    using DirectBody = std::function<void(QTcpSocket &, KAVCommand &, DirectCall &)>;
    using DirectDone = std::function<void(const DirectCall &)>;
    // "the controller at 192.168.47.1"; a listed controller as "name (number)".
    QString directWhom() const;
    QString lanWhom(const QString &num) const;
    // The key of the direct-mode controller's exchanges: its address.
    QString directKey() const;

signals:
    void controllerWaitChanged();
    // The work of an exchange with controller num (the key of sendByNetStateChanged; the
    // address of the direct-mode controller) started: it ends within boundMs from now. It
    // comes again with the new bound when a transfer's controller answers.
    void exchangeStarted(const QString &num, int boundMs);
    // The asynchronous answers of members that QML once read as return values.
    void passwordChecked(int result);
    void directVersionRead(int result);
    void wifiPasswordSet(int result);

private:
    // Queues an exchange with the controller at key (its address; cardKey) that the window's
    // lines call num. whom: named while it runs (empty: a background exchange); boundMs: the
    // longest its steps may take; lapsed: the window's side when that passes (by default a
    // message naming whom and the bound).
    void runExchange(const QString &key, const QString &num, const QString &whom, int boundMs,
                     KAVExchangeQueue::Work work, KAVExchangeQueue::Done lapsed = {}, bool first = false);
    // The key of a controller's exchanges: its address, however the list names it (a card
    // found by its number and added by its address is one card).
    static QString cardKey(const QHostAddress &address);
    // The direct call as a worker takes it: the link with its password candidates.
    DirectCall prepareDirectCall(const QString &password, bool withPassword);
    // Connects to the direct-mode controller on a worker (logged in with password when
    // withPassword; tries connections at most, with pauses), runs body there (steps requests
    // answered) and done here; the connection closes gracefully.
    void directExchange(const QString &password, bool withPassword, DirectBody body, DirectDone done,
                        int steps = 1, int tries = 1);
    void learnDirect(const DirectCall &call);
    void initializationEnded(const DirectCall &call, const QByteArray &answer, int type);
    // A failed direct exchange told: who did not answer, or the failure code's message.
    void reportDirectFailure(const DirectCall &call);
    // "Cannot find controller" and the number looked for (or that none is ticked).
    QString cannotFindText(const QString &num) const;
    // The window's half of a read-back of the direct or the local-network controller.
    void readBackEnded(bool direct, const QString &ip, const QString &whom, bool connected,
                       const DirectCall *reconnect, bool answered, int result, const QByteArray &data);
    // The failure of an exchange whose bound passed: who did not answer, and within how long.
    QString lapsedText(const QString &whom, int boundMs) const;
    // The final line of a command to a listed controller (num) whose bound passed.
    void lanLapsed(const QString &num, int boundMs);
    // A frame handed to a controller through the program's server or the cloud: its answer
    // is awaited within boundMs, after which its line says that none came.
    void awaitAnswer(const QString &num, int boundMs);
    // A controller's line that still runs ("Sending", "Uploading", a percentage).
    bool runningStatus(const QString &status) const;
    // The controller asked for a setting through the server or the cloud (num) answered
    // with what no read holds: its line and a message say so, as on the local network.
    // False when no read waited for num.
    bool pendingReadUnreadable(const QString &num);
    // The controller asked through the server or the cloud answered the read: its answer
    // was shown (or found too short, which its line says).
    void pendingReadAnswered(const QString &num, const QByteArray &reply);
    // The controller the read through the server or the cloud asked, until it answers.
    QString m_pendingReadNum;
    // The devices asked through the cloud link: their lines end when it goes.
    QSet<QString> m_cloudAsked;
    KAVExchangeQueue *m_exchanges = nullptr;

public:
    // --- The direct link to a controller and its passwords ------------------------------
    Q_PROPERTY(bool isIgnoreSimplePassword READ isIgnoreSimplePassword WRITE setIsIgnoreSimplePassword
                   NOTIFY isIgnoreSimplePasswordChanged)
    Q_PROPERTY(QStringList allPwdUsageRecord READ allPwdUsageRecord NOTIFY allPwdUsageRecordChanged)
public:
    // Connects to the direct-mode controller and logs in; results as KAVDirectLink::Result.
    int connectDirect(QTcpSocket *socket, QString password, int timeoutMs, bool withPassword);
    void buildPasswordCandidates(QString password);
    void recordPasswordUsage(QString password);
    Q_INVOKABLE void setPassword(QString pwd);
    // In direct mode both answer later (passwordChecked, directVersionRead) and return -1.
    Q_INVOKABLE int checkPwd(QString pwd);
    Q_INVOKABLE int cmd_readVersion(bool bShowMsg = false);
    Q_INVOKABLE QString generateRandomPassword() const;
    Q_INVOKABLE QString ranomPwd() const;
    Q_INVOKABLE bool isOnControllerHotspot() const;
    bool isIgnoreSimplePassword() const { return m_ignoreSimplePassword; }
    // The usage history for the history dialog: each entry "time\npassword".
    QStringList allPwdUsageRecord() const;
    int requestReply(QTcpSocket *socket, QByteArray &frame, int timeoutMs, int expected);
    void reportCommandResult(int code, uchar cmd);
    // Route A or B in direct mode, aside: the frame (and its reply, waitReply), then the messages.
    void sendDirectCommand(const QByteArray &frame, bool waitReply, bool reportSuccess, bool reportFailure);
    // Connects and logs in with password, aside; done gets the outcome (its code: KAVDirectLink).
    void checkDirect(const QString &password, DirectDone done);
    KAVDirectLink &directLink() { return m_direct; }
    QString passwordFolder() const { return m_pwdFolder; }
    const KAVCommand &command() const { return m_command; }

public slots:
    bool ignoreSimplePassword(QString code);
    void setIsIgnoreSimplePassword(bool v);

signals:
    void isIgnoreSimplePasswordChanged();
    void allPwdUsageRecordChanged();

private:
    // The key the controller's last accepted password is saved under (its hotspot name).
    QString directControllerName() const;
    KAVDirectLink m_direct;
    // --- Commands to controllers ----------------------------------------------------------
public slots:
    void cmd_setBright(uchar val);
    void cmd_setFrequency(uchar val);
    void cmd_Brightening(int type);
    void cmd_setCloseWiFi(int para);
    void cmd_test_AllBright();
    void cmd_test_Left();
    void cmd_test_Right();
    void cmd_test_exit();
    bool checkPermission(int type) { Q_UNUSED(type) return true; }
    void cmd_TracingPoint(int type);
    void cmd_correctiontime();
    void cmd_powerOn(bool bImmediately = false);
    void cmd_powerDown(bool bImmediately = false);
    void cmd_timerBright(QString para);
    void cmd_timerPower(QString para);
    void cmd_changeWifiName(QString name);
    int cmd_changeWifiPwd(QString pwd, bool bNeedReturn = true);
    void cmd_test_SetWeiTiao(int val);
    void cmd_test_WeiTiao(int type);
    void cmd_test_InitCard(int type);
    void cmd_setHeratBeat(QString v);
    void cmd_setScanPara(QString para);
    void cmd_readConfig(QString num, int cmd = 0, int len = 0);
    void sendProgramerCommand(QString para);
    // --- test scan mode ---
    void showTestView();
    void cmd_startTestScan();
    void cmd_stopTestScan();
    void moveTestScanIndex(bool next);
    void sendTestScanCmd();
    // --- client address settings and aliases ---
    void getClientIPSetting(QString num, QString ip);
    void setClientIP(int commMode, int type, QString ip, QString mask, QString gateWay, QString dns,
                     QString serverIP, int serverPort, QString route = QString(), QString routePwd = QString());
    void setClientIP(QString ip, QString mask, QString gateWay, QString dns);
    void clearClientIPSetting(QString mac);
    void setClientAlias(QString str);

public:
    // --- controller dialogs of the settings page: the default server a controller in
    //     client mode is pointed at (the host of the deployment's "CloudDefaultServer";
    //     empty when none is configured)
    Q_INVOKABLE QString clientDefaultServer() const
    {
        return m_tools.stringValue(QStringLiteral("CloudDefaultServer")).section(QLatin1Char(':'), 0, 0).trimmed();
    }

public:
    Q_PROPERTY(bool needToSendDataAfterOperator READ needToSendDataAfterOperator WRITE
                   setNeedToSendDataAfterOperator NOTIFY needToSendDataAfterOperatorChanged)
    bool needToSendDataAfterOperator() const { return m_needToSendDataAfterOperator; }
    void setNeedToSendDataAfterOperator(bool v);
    // Appends "label:value" per controller-information item of a reply (items from byte 7).
    void parseControllerInfo(const QByteArray &reply, QStringList &list) const;
    int testScanIndex() const { return m_testScanIndex; }
    QTimer *testScanTimer() const { return m_testScanTimer; }
    void setTestScanIndex(int index) { m_testScanIndex = index; }

signals:
    void needToSendDataAfterOperatorChanged();
    void canShowTestView();
    void getClientIPSettingFailed(QString mac, QString ip);

private:
    // The two delivery routes of a command: with a reply and messages (A), write only (B).
    void sendCommandWithReply(QByteArray frame);
    void sendCommandWriteOnly(QByteArray frame);
    // Connects in direct mode and writes frame, aside; done (may be empty) with the outcome.
    void writeDirect(const QByteArray &frame, DirectDone done);
    // Connects in direct mode and asks frame, aside; done with the outcome and the reply.
    void askDirect(const QByteArray &frame, std::function<void(const DirectCall &, const QByteArray &)> done);
    // LAN replies some commands wait for, by controller number.
    enum LanReplyKind { FineAdjustRead = 1, ConfigRead = 2, TestScanStep = 3 };
    void awaitLanReply(const QString &num, int kind);
    void onLanReply(QString num, QByteArray payload);
    void onLanStatus(QString num, QString status);
    // A test-scan step reached the controller: its candidate is the one the picture shows.
    void testScanStepShown();
    // The test ends: the screen keeps the scan the controller showed last.
    void keepShownTestScan();
    bool m_needToSendDataAfterOperator = false;
    int m_testScanIndex = 0;
    int m_testScanShown = -1; // the scan number the controller shows, -1 none yet
    bool m_testScanStepPending = false; // a direct step waits for the controller's answer
    QString m_readConfigNum;
    QHash<QString, int> m_lanReplyKinds;

    // --- Reading from controllers: settings, read-back, password recovery and hotspot
    //     password, initialisation (LEDManager_read.cpp, LEDManager_readback.cpp,
    //     LEDManager_recovery.cpp) ---------------------------------------------------------
    Q_PROPERTY(QString wifiName READ wifiName NOTIFY wifiNameChanged)
    Q_PROPERTY(QString screenReadbackPara READ screenReadbackPara NOTIFY screenWidthChanged)
    Q_PROPERTY(bool networkNeedSecondaryValidation READ networkNeedSecondaryValidation
                   WRITE setNetworkNeedSecondaryValidation NOTIFY networkNeedSecondaryValidationChanged)
    Q_PROPERTY(QString networkSecondaryValidationPwd READ networkSecondaryValidationPwd
                   WRITE setNetworkSecondaryValidationPwd NOTIFY networkSecondaryValidationPwdChanged)
public:
    // Decodes a reply for a read type and emits getCmdSetting (nothing for an empty reply).
    // The replies that come later (the server, the cloud, Bluetooth) are read as asked there.
    void parseSettingReply(QByteArray reply, int type);
    // The same for a reply asked over the hotspot (direct) or not: read by the mode it was
    // asked in, whatever the mode is now. False: nothing was shown (empty, or too short).
    bool parseSettingReply(QByteArray reply, int type, bool direct);
    QString wifiName(bool withVersion = false) const;
    // The current screen's parameters in the 11-part layout of the stored-parameter read,
    // which QML compares the read-back text with.
    QString screenReadbackPara() const;
    int pendingReadType() const { return m_pendingReadType; }
    // Reads a block of controller memory (start 0: the summary block); 0 = success.
    int readBlock(QTcpSocket *socket, QByteArray &out, int start, QString name, int seconds,
                  bool withReadMode);
    void readPhoneMessages(QTcpSocket *socket, QByteArray &out, QString name);
    // Rebuilds the screen from a summary text and puts it in its slot of the current
    // group; false (screen untouched) when the text does not hold a valid screen.
    bool applyReadBack(const QByteArray &summary);
    // The phone messages the next play data carries, from a phone-message text.
    static QByteArray phoneMessagesOf(const QByteArray &text);
    // Whether the controller at ip has been initialised (its parameter bytes 0x83..0x86 FF).
    bool checkResetAllowed(QTcpSocket *socket, QString num);
    static bool resetAllowed(QTcpSocket *socket, const QString &num, const KAVCommand &command);
    bool networkNeedSecondaryValidation() const;
    void setNetworkNeedSecondaryValidation(bool on);
    QString networkSecondaryValidationPwd() const;
    void setNetworkSecondaryValidationPwd(QString pwd);
    Q_INVOKABLE void showCardPwdHis(QString name);

public slots:
    void cmd_readSetting();
    QString cardVersion() const;
    bool resetControllerNetworkPassword(QString num);
    bool resetControllerNetworkPassword(QString num, QString pwd);
    void setWiFiAccessPwd(QString pwd);

signals:
    void getCmdSetting(int type, QString para);
    void wifiNameChanged();
    void canChangeWiFiName();
    void canChangeWiFiPwd(QString currentPwd);
    void savedCardWiFiNameChanged(QString allName);
    void savedCardWiFiPwdHisChanged(QString pwdHis);
    void networkNeedSecondaryValidationChanged();
    void networkSecondaryValidationPwdChanged();

private:
    // One exchange of a block read: direct raw frames, or rpac frames with name first.
    int blockExchange(QTcpSocket *socket, QByteArray &frame, const QString &name, int expected, int waitMs);
    bool readModeFrame(QTcpSocket *socket, const QString &name, bool open);
    // The settings read on the local network: numbers asked one after another until one answers
    // (first: the step runs before whatever else was queued meanwhile).
    void readSettingFrom(QStringList numbers, const QByteArray &frame, char flag, int type, bool first);
    // Sending play data: the socket with this thread's frame builder and the mode's framing.
    KAVMemoryRead::Link memoryLink(QTcpSocket *socket) const;
    int m_pendingReadType = -1;

    // --- Transfers and firmware upgrade (LEDManager_transfer.cpp) ----------------------

    // --- Sending play data: the send queue, the direct send, automatic sending and the
    //     drive export (LEDManager_send.cpp, LEDManager_directsend.cpp,
    //     LEDManager_autosend.cpp) -------------------------------------------------------
    Q_PROPERTY(QStringList drivers READ drivers WRITE setDrivers NOTIFY driversChanged)
public:
    // One screen's data in the send queue, with the controllers it goes to.
    struct SendJob
    {
        QStringList targets;
        QByteArray data;
        qint32 sum = 0;
        // The data went to local-network transfers: no controller asks for it afterwards,
        // so it is let go once they have ended.
        bool handedToTransfers = false;
    };
    // The send queue: jobs by screen-group index text, in key order.
    QMap<QString, std::shared_ptr<SendJob>> &sendQueue() { return m_sendQueue; }
    // Play data for the next transfer (firmware goes through the upgrade calls).
    void setTransferImage(const QByteArray &bytes)
    {
        m_transferImage = bytes;
        m_transferImageIsFirmware = false;
    }
    void transferToHost(QHostAddress ip, QString key, QString num, int type);
    QByteArray readFirmwareFile(QString name) const;
    QString firmwareFolder() const { return m_firmwareFolder; }
    // A model as the operator reads it (the card's name and code), and why a firmware image
    // was refused for a controller of cardModel (below 0: unknown).
    QString modelText(int code) const;
    // A card's name from the catalogue, or "unknown model 0x25" for a code it lacks.
    QString cardNameText(int code) const;
    static QString modelCodeText(int code);
    QString firmwareRefusal(int fileModel, int cardModel) const;

public slots:
    void cmd_upgrade(QString path);

private:
    void readDirectVersion(std::function<void(const KAVControllerVersion &)> known);
    void upgradeSpecialFor(const KAVControllerVersion &version);
    // The selected controllers that may take the firmware image: each other one is told why
    // not.
    QStringList firmwareTargets(const QStringList &numbers, const QByteArray &image);
    KAVTransferReporter *transferReporter();
    QByteArray jobDataFor(const QString &num, bool *found) const;
    void serveServerData(const QString &num, char typeByte);
    QMap<QString, std::shared_ptr<SendJob>> m_sendQueue;
    std::shared_ptr<KAVTransferReporter> m_transferReport;

public:
    // The key of the job being generated; empty while the queue is idle.
    QString sendPosition() const { return m_sendKey; }
    // The settings key of the jackpot program, and the program the jackpot step runs.
    static QString jackpotProgramKey() { return QStringLiteral("JackpotProgram"); }
    QString jackpotProgram() const;
    // How long the jackpot program may run before its file is read (tests shorten it).
    void setJackpotWaitMs(int ms) { m_jackpotWaitMs = ms; }
    // The last-sent-day file of automatic sending, in the application folder.
    QString lastSentFile() const;
    QStringList drivers() const;
    void setDrivers(QStringList) { emit driversChanged(); }
    // The export into a folder the operator chose with the folder chooser.
    void exportToFolder(QString folder);
    void sendNextScreen();
    // The kind-0 body of the direct transfer: checks, generation and the transfer.
    void transferPlayDataDirect(int delaySeconds);

    // What setAutoSendPara stored, for its popup: user, pwd, days (the weekday numbers
    // 1 … 7), time.
    Q_INVOKABLE QVariantMap autoSendSettings() const;

public slots:
    void sendData(int sleepSec = 0);
    // Stores the four auto-send settings; automatic sending is then on or off as `on` says
    // (its popup passes what its switch shows).
    void setAutoSendPara(QString para, bool on = true);

signals:
    void driversChanged();
    void progressDialogClose();

private:
    // The current screen's whole image written as "LedRom" into root (empty: refused).
    void exportPlayData(const QString &root);
    // The message of a screen that fails its check before sending, as a command result.
    void reportScreenProblem(const QString &problem);
    // Reports text for every target of a job.
    void reportToTargets(const QStringList &targets, const QString &text);
    // Generates the queued screen at the position, or reports its problem and moves on.
    void generateQueuedScreen(bool first);
    KAVScreen *queuedScreen(const QString &key) const;
    void setSendPosition(const QString &key);
    // Gives back what an ended send no longer needs (see LEDManager_send.cpp).
    void releaseSendMemory();
    // A local-network transfer of play data has ended and let go of its copy.
    void playTransferEnded();
    // Automatic sending: a controller accepted, or the run ended.
    void noteAutoSendResult(QString num, QString status, int ol);
    void markAutoRunSent();

    QString m_sendKey;
    int m_playTransfers = 0; // local-network transfers of play data still running
    int m_jackpotWaitMs = 5000;
    QDate m_autoRunDay;        // the day an automatic run was started for
    bool m_autoRunAccepted = false;

    // --- Replies through the server: follow-ups and the read-back (LEDManager_transfer.cpp) ---
public:
    // Sends the follow-up num is owed after accepting a frame (server or cloud mode); false
    // when num waits for none.
    bool sendFollowUp(const QString &num);
    // Forgets a read-back through the server (a new one starts from the summary cell).
    void resetServerReadBack();

private:
    void serverReadBack(const QString &num, const QByteArray &reply);
    KAVBlockRead m_serverRead;
    QString m_serverReadNum;

    // --- The cloud link, its replies and the cloud account (LEDManager_cloud.cpp) -----------
public:
    // Starts making the link (the window goes on meanwhile); its end comes as an event. False
    // when there is no server to connect to (the failure is reported).
    Q_INVOKABLE bool connectCloudServer();
    // Wraps payload for the receiver (empty: the server) with rpac type byte type and writes it.
    // A request of megabytes goes as payload (its head) and body, written one after the other.
    void sendToCloud(QByteArray payload, QString receiver, int type, const QByteArray &body = QByteArray());
    Q_INVOKABLE void cloud_Login(QString code, QString pwd);
    Q_INVOKABLE void cloud_Register(QString code, QString name, QString pwd, QString phoneNum);
    Q_INVOKABLE void cloud_GetDevices();
    Q_INVOKABLE void cloud_AddDevice(QString num, QString name, int screenIndex);
    Q_INVOKABLE void cloud_DelDevice(QString num);
    Q_INVOKABLE void cloud_GetProgramFile(QString num);
    Q_INVOKABLE void cloud_Refresh();
    Q_INVOKABLE void cloud_Operate(int type, QString para);
    Q_INVOKABLE void cloud_Upload(QString devId, QString path = QString(), int type = 0);
    Q_INVOKABLE void cloud_SendData(QString devId, int type, QString para = QString());
    Q_INVOKABLE QString cloud_ScreenScanPara(int index);
    QString cloudServerIP() const;
    void setCloudServerIP(QString address);
    Q_INVOKABLE QString cloudUser() const;
    Q_INVOKABLE void setCloudUser(QString code);
    Q_INVOKABLE QString cloudPwd(int type = 0) const;
    Q_INVOKABLE void setCloudPwd(QString pwd);
    Q_INVOKABLE bool cloudSavePwd() const;
    Q_INVOKABLE void setCloudSavePwd(bool b);
    Q_INVOKABLE QString openid(bool bMakeRndPwd = false) const;
    Q_INVOKABLE int cloudCardUsedScreenIndex(QString num) const;
    Q_INVOKABLE void setCloudCardUsedScreenIndex(QString num, int index);
    // Drops the link to the cloud server, when there is one; the disconnection resets the state.
    void disconnectCloud();
    TCPClient *cloudConnection() const { return m_cloudConnection; }
    quint32 cloudId() const { return m_cloudId; }
    // true while the link is being made or a request to the cloud server waits for its answer
    bool cloudWaiting() const;
    // What the wait is for: the server, the requests and the seconds left (empty when none).
    QString cloudWaitText() const;

public slots:
    void cloud_DataReceived(qintptr handle, QString src, QString dst, int nSender, QByteArray data);

signals:
    void cloudOLStateChanged(QString num, bool ol);
    void clientPaymentIsRequired(QString ids);
    void net_ScreenParaChanged(QString num, QString para);
    void cloud_CmdResult(int type, int ret);
    void cloudServerIPChanged();
    void cloudWaitingChanged();
    void cloudWaitTextChanged();

private:
    void cloudConnected(TCPClient *client);
    void cloudConnectFailed(const QString &reason);
    // Gives up the link being made, and what waited to go on it, without a word.
    void abandonCloudConnect();
    // Sends a login or registration, making the link first when there is none.
    void askCloud(const QByteArray &request, bool login, const QString &password = QString());
    void cloudDisconnected();
    void cloudServerReply(const QByteArray &data);
    void cloudDeviceReply(const QString &src, const QByteArray &data);
    void cloudServerFailure(int code, int result, const QByteArray &data);
    // Server requests whose answer someone waits for, oldest first; each ends with its
    // answer, or with a failure when the server stays silent or answers nonsense.
    KAVCloudWaits *cloudWaits();
    void cloudAnswerMissing();
    void cloudRequestFailed(int code, const QString &reason);
    void dropSilentCloud();
    // Tells the pages when waiting starts or ends, and what the wait shows.
    void noteCloudWaiting();
    static QString secondsText(int ms);
    // The send queue's run ends for every controller still waiting in it.
    void endCloudRun(const QString &status);
    // Places a screen read back from a controller or the cloud into the current group.
    void placeReadScreen(KAVScreen *screen);
    // Tells the operator what screens just read hold that cannot be drawn or was cut.
    void reportContentLimits(const QList<const KAVScreen *> &screens);
    // What screens just read hold that cannot be drawn, was cut, or needs what is missing.
    QStringList readNotes(const QList<const KAVScreen *> &screens);
    // A read that changed the project keeps the file as it was read beside it; the
    // sentence that says where (or that it could not be kept).
    QString keepAsRead(const QString &name, const QString &path, const QByteArray &bytes);
    // Why a save of the project of the last run failed, for the operator.
    QString lastRunSaveFailedText() const;
    // A save of that project that failed: the file and the system's reason.
    QString saveFailedText(const QString &name) const;
    // While the table editor is open its table belongs to the screen in the group: a screen
    // read back must not replace it. True (and the operator told) when one is open.
    bool readBackBlockedByEditor(const QString &num);

    TCPClient *m_cloudConnection = nullptr;
    int m_cloudStatus = 0;
    quint32 m_cloudId = 0;
    QString m_cloudPassword;       // the plain password of the last login or change
    QString m_cloudPasswordBefore; // the one held before a change was asked for
    QString m_pendingCloudDevice;
    int m_pendingCloudGroup = -1;
    QHash<QString, int> m_cloudCards;      // the card code of each device of the account
    KAVCloudWaits *m_cloudWaits = nullptr; // requests awaiting the server's answer
    TCPClient *m_cloudConnecting = nullptr; // the link being made
    KAVCountdown *m_cloudConnectBound = nullptr; // its wait
    int m_cloudConnectMs = 0;
    QString m_cloudServerText;              // "host:port" of the server the link goes to
    struct CloudRequest
    {
        QByteArray payload;
        bool login;
        QString password;
    };
    QList<CloudRequest> m_cloudAfterConnect; // asked for while the link is being made
    bool m_cloudWasWaiting = false;
    bool m_cloudDropAsked = false;         // the program itself dropped the link
    QList<quint32> m_cloudRefreshed;       // devices whose on-line state was asked for
};
