#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QMap>
#include <QString>

#include <memory>

#include "generate/GenerateData.h"
#include "generate/PagesAhead.h"

class KAVInfo;
class KAVProgram;
class KAVRect;
class KAVScreen;
class LEDBackground;
class LEDImageDrawer;

// Everything one generation needs, made for the run and gone with it: the screen's copy, the
// doubled copy of a double-sided portrait screen, the send-mode drawer, the background
// loader, the function blocks, the block maps, the counters and the image being built.
class GenerateRun
{
public:
    // clone is owned by the run from here on.
    GenerateRun(GenerateData *generator, KAVScreen *clone, const QByteArray &additionalData,
                bool emitProgress);
    ~GenerateRun();

    QByteArray build();
    GenerateData::PhaseTimes times;
    // Set when a fixed-width field had to be cut.
    bool cut = false;

    // The single-frame branch of the area content dispatch: the bytes of an item from its
    // arranged frame image. Empty for a malformed area text.
    static int renderSingleFrame(const QString &areaPara, const QImage &frame, int effect,
                                 int bandExtent, int colorCount, int grayLevel, QByteArray &out);
    // Numbers of a document text: missing or unreadable parts are 0.
    static QByteArray scheduleBytes(const QString &playTime);

private:
    void header();
    void program(KAVProgram *program, int programIndex);
    void area(KAVProgram *program, KAVRect *rect, int programIndex, int areaIndex, double share);
    void item(KAVRect *rect, KAVInfo *info, int mode, int programIndex, int areaIndex,
              int itemIndex, int linkPos, int instances);
    // The clock data of a dial, date, timer, lunar or sensor item into data (other items: none).
    // The first variable number of a sensor area: its function block's first position.
    int clockFirstVariable(KAVRect *rect, int programIndex) const;
    void laceRecord(const QString &lacePara);
    // Appends the background record and registers its block; texture: the texture frames.
    void backgroundRecord(LEDBackground &background, bool texture, int rotation, int stillFlag,
                          const QString &name);
    void phoneSection();
    QByteArray phoneMessage() const;
    void blocks();
    // Makes the plane store end bytes after offset: cut, or filled with black rows.
    void fitPlanes(qint64 offset, qint64 bytes);
    void passPlanes(GenerateData::ImagePartRec &part);
    void trailer();
    void setProgress(double value);
    // Tells the page helper how far the rooms have been written.
    void ahead();

    int link(int position) const { return position - 1; }
    void patchLink(int placeholder) { patch(placeholder, int(m_out.size()) - 1, 4); }
    void patch(int position, int value, int width);
    void put(int value, int width);
    int placeholder(int width = 4);
    int capped(int value, int limit);

    GenerateData *m_gen;
    std::unique_ptr<KAVScreen> m_clone;
    std::unique_ptr<KAVScreen> m_doubled; // double-sided portrait screens only
    KAVScreen *m_screen; // the screen the records read
    QByteArray m_additional;
    bool m_emitProgress;
    std::unique_ptr<LEDImageDrawer> m_drawer;
    std::unique_ptr<LEDBackground> m_background;
    QVector<GenerateData::CountRec> m_functionBlocks;
    QMap<QString, int> m_blockLinks;
    QMap<QString, GenerateData::ImagePartRec> m_blockParts;
    int m_programIndex = 0;
    int m_areaIndex = 0;
    int m_itemIndex = 0;
    int m_channels = 1;
    int m_greyBits = 1;
    int m_width = 0;
    int m_height = 0;
    int m_rotation = 0;
    double m_percent = 0.0;
    QByteArray m_out;
    // The plane bytes of the block being made; they are row-passed as soon as it is whole,
    // so the store holds one block at a time.
    QByteArray m_planes;
    // Coded rows and links (quint32, kZeroRow for the zero row) of the blocks passed so far.
    QByteArray m_coded;
    QByteArray m_codedLinks;
    std::unique_ptr<PagesAhead> m_pages; // while build() runs

};
