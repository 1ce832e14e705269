#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

class KAVProgram;
class KAVSettings;

// One LED screen: the controller's parameter record (one small integer per entry, in the
// order the controller receives it), the screen's programs and the texts of its extended
// inputs and Modbus bus. The catalogue supplies the default records of the scans and the
// cards' limits; the screen fills and checks its parameters against it.
class KAVScreen : public QObject
{
    Q_OBJECT
public:
    // Entries of the parameter record that the screen itself interprets.
    enum Index {
        IdxCount = 0, IdxScanKind = 2, IdxScanNumber = 3, IdxWidth = 5, IdxHeight = 7,
        IdxWorkValue1 = 9, IdxGrayLevel = 10, IdxWorkValue3 = 11, IdxOe = 12,
        IdxDataPolarity = 13, IdxWorkValue4 = 14, IdxWorkValue5 = 15, IdxCp = 17,
        IdxBlanking = 20, IdxSmsp = 27, IdxLock = 28, IdxRotate = 29, IdxCard = 30,
        IdxWorkMode = 31, IdxColorType = 32, IdxColorOrder = 40,
    };
    static constexpr int kMinParaFields = 40;

    KAVScreen(KAVSettings *settings, int mainViewEdition, bool fullColor, int scanNumber,
              int width, int height, QObject *parent = nullptr);
    ~KAVScreen() override;

    // A deep copy made through the text forms: programs, areas and items are new objects;
    // the catalogue is shared. The copy has no parent and needs nothing of this thread.
    KAVScreen *clone(QObject *parent = nullptr) const;

    // --- members the editing layer, the generator and the sender read directly ---------
    QList<KAVProgram *> programs;
    int mainViewEdition = 1;
    QString ScanType = QStringLiteral("all");
    bool showSystemFonts = false;
    QMap<QString, QString> extIOMap;        // extended input/output values by pin
    QString extIOText;                      // function text of the extended inputs
    QString extIOPins;                      // the card's pin names ("name.bit" joined by ",")
    QString extModules;                     // the card's optional functions
    QString modbusBaudRate = QStringLiteral("9600");
    int modbusSlaveAddress = 1;
    QString modbusSlaveResponseTime = QStringLiteral("50");

    KAVSettings *settings() const { return m_settings; }
    const QVector<int> &parameters() const { return m_para; }
    int colorClass() const { return isFullColor() ? 1 : 0; }

    // --- byte fields ---------------------------------------------------------------
    int scanNumber(bool emptyGivesMinusOne = false) const;
    int width() const;
    void setWidth(int w);
    int height() const;
    void setHeight(int h);
    int grayLevel() const;
    int oe() const;
    void setOe(int v);
    int dataPolarity() const;
    void setDataPolarity(int v);
    bool cpStatus() const;
    void setCpStatus(bool on);
    int hxyPara() const;
    int hxy(bool onesDigit) const;
    void setHxy(bool onesDigit, int digit);
    bool smsp() const;
    void setSmsp(bool on);
    int settingLock() const;
    void setSettingLock(int value);
    int rotate() const;
    void setRotate(int code);
    int cardCode() const;
    void setCardCode(int code);
    int workMode() const;
    int colorCount() const;
    bool isFullColor() const;
    bool useBKXCZ() const;
    void setUseBKXCZ(bool on);
    int colorWay() const;

    // --- catalogue lookups -------------------------------------------------------
    QStringList cardNames() const;
    int cardIndex() const;
    QString cardName(int code) const;
    QStringList scanDescriptions(int languageIndex) const;
    QStringList scanNumbers() const;
    QStringList scanTypes() const;
    int scanIndex() const;
    QStringList workModes(int languageIndex = 2) const;
    bool canBoth() const;
    QString maxArea() const;
    int cardMemorySize() const;
    int scanPerWidth() const;
    int scanPerHeight() const;
    bool isConfigValid() const;

    // --- programs ------------------------------------------------------------------
    void clearPrograms();
    int selectedProgramCount() const;

    // --- text forms ------------------------------------------------------------------
    QString paraString(bool both) const;
    bool setParaString(const QString &text);
    void paraBytes(QByteArray &out) const;
    QByteArray paraBytes() const;
    QString simpleScanPara(bool withWorkMode) const;
    QString cloudScreenPara() const;
    void scanTestBytes(int cardCode, int width, int height, int scanNumber, int workMode,
                       int colorWay, int blanking, int lockByte, QByteArray &out) const;
    QString extendedIOPara() const;
    void setExtendedIOPara(const QString &text);

    // --- scan, card, work mode, colour order -----------------------------------------
    void setScan(int scanNumber, int colorClass = -1);
    void setCardIndex(int index);
    void setWorkMode(int index);
    void setColorWay(int way);
    void setColorOrder(const QString &text);

    // The channel orders a screen of a colour class may choose ("0,1", "0,2,1", …).
    static const QStringList &colorOrders(int colorClass);

private:
    // A screen with no parameters yet, for clone() to fill.
    KAVScreen(KAVSettings *settings, QObject *parent);
    int at(int i) const { return i >= 0 && i < m_para.size() ? m_para.at(i) : 0; }
    // Entries are bytes: a setter given more keeps the low 8 bits, as the record would.
    void put(int i, int v)
    {
        if (i >= 0 && i < m_para.size())
            m_para[i] = v & 0xFF;
    }
    // The 16-bit value of two entries, high byte first.
    int word(int high) const;
    void rotatedSize(int &w, int &h) const;
    void setCardTexts(int index);

    KAVSettings *m_settings;
    QVector<int> m_para;
    bool m_useBKXCZ = true;
    int m_scanDepth = 0;
};
