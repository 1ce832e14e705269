#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include "generate/GenerateData.h"

class KAVInfo;
class KAVRect;
class KAVScreen;
class LEDImageDrawer;

// The controller's small programs in the play data: what the extended inputs and the
// power-on choice do, and for every sensor area where its value comes from, how it is
// scaled, which glyph slot shows which digit, its alarm levels and Modbus requests.
class FunctionRecords
{
public:
    // Variable numbers share one space with group kinds and entry ids, so each kind of
    // variable has a fixed range.
    static constexpr int kFirstPosition = 256;
    static constexpr int kFirstStopwatch = 64;
    static constexpr int kLastStopwatch = 95;
    static constexpr int kFirstCounter = 96;
    static constexpr int kLastCounter = 128;
    static constexpr int kFirstRequest = 256;

    // drawer lays out the sensor areas (its sensor pieces and stopwatch units are read).
    explicit FunctionRecords(LEDImageDrawer *drawer);

    // The screen's blocks and then one block per sensor area, appended to blocks.
    void build(KAVScreen *screen, QVector<GenerateData::CountRec> &blocks);

    // The screen as a whole: extended-input block, then the power-on block.
    static void screenRecords(const QMap<QString, QString> &extendedInputs,
                              const QString &powerOn, const QStringList &weights,
                              QVector<GenerateData::CountRec> &blocks);
    // Modbus requests the sensor areas of the screen's selected programs will send.
    static int modbusRequestCount(KAVScreen *screen);
    // A sensor area's block: by selected-program index and raw slot number; null for none.
    static const GenerateData::CountRec *sensorBlock(const QVector<GenerateData::CountRec> &blocks,
                                                     int programIndex, int slot);
    // Entries whose template the tree writer will refuse and drop.
    static int invalidEntries(const QVector<GenerateData::CountRec> &blocks);

    // Set when an area got no block because its variable range was used up.
    bool cut = false;

private:
    struct Piece
    {
        int kind = 0;        // 1 digit, 2 sign, 3 self-defined text
        QString text;        // the self-defined levels of a text piece
        int position = 0;
        bool dark = false;   // left dark while zero
    };
    struct Value
    {
        int offset = 0;
        int registers = 1;
        int decimals = 0;
        qint64 correction = 0;
        QVector<Piece> pieces;
    };
    struct Request
    {
        int slave = 0;
        int start = 0;
        int count = 0;
        qint64 interval = 0;
        QVector<Value> values;
    };

    void sensorArea(KAVRect *rect, int programIndex, int slot,
                    QVector<GenerateData::CountRec> &blocks);
    void thermo(KAVInfo *info, const QStringList &p, GenerateData::CountRec &block, int &count);
    void counter(KAVInfo *info, const QStringList &p, GenerateData::CountRec &block, int &count);
    void stopwatch(KAVInfo *info, const QStringList &p, GenerateData::CountRec &block,
                   int &count);
    void modbusSlave(KAVInfo *info, const QStringList &p, GenerateData::CountRec &block,
                     int &count);
    void modbusMaster(KAVInfo *info, const QStringList &p, bool eightInOne,
                      GenerateData::CountRec &block, int &count);
    // Level records of a self-defined text for the value at source pair (s, f).
    void levelRecords(const QString &levels, const QString &pair, int decimals,
                      qint64 correction, int number, int position,
                      QVector<GenerateData::PairRec> &records) const;
    GenerateData::RecordGroup buttonGroup(const QVector<QPair<int, int>> &buttons, int variable,
                                          const QVector<QString> &templates) const;
    QString digit(qint64 divisor);
    QString sign();

    static QVector<Request> eightInOneRequests(const QStringList &p, int *position);

    LEDImageDrawer *m_drawer;
    QStringList m_weights;
    KAVScreen *m_screen = nullptr;
    int m_margin = 0;
    int m_position = kFirstPosition;
    int m_stopwatch = kFirstStopwatch;
    int m_counter = kFirstCounter;
    int m_request = kFirstRequest;
    int m_requestsLeft = 0;
};
