#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTextStream>

class KAVScreen;

// sorvane-png: writes what the program draws as PNG files, for a person to look at and
// for tests to check. Three modes: the previews (or play-data images) of a saved
// project's items, of one item given in its text form, and the frames of a background
// parameter. One line per written image: file, size, frame count, content size.
class PngTool
{
public:
    enum Exit {
        Ok = 0,
        BadArguments = 1,   // unknown option, bad value, missing --out, no mode
        BadInput = 2,       // missing or unreadable project, index past the end, unwritable file
        NothingDrawn = 3,   // some image was not drawn; the others were written
    };

    PngTool(QTextStream &out, QTextStream &err);

    // arguments: as the process got them, the program name first.
    int run(const QStringList &arguments);

    static QString usage();

private:
    struct Tile
    {
        QString label;
        QImage image;   // null: nothing was drawn
    };
    // One item to draw: a screen, its program, area slot and item index.
    struct Job
    {
        KAVScreen *screen = nullptr;
        int program = 0;
        int area = 0;
        int item = 0;
        QString name;   // file stem
        QString label;  // tile label
    };

    int runProject();
    int runItem();
    int runBackgrounds();
    // Draws every job (previews or play-data images) and the sheet when there are several.
    int drawJobs(const QList<Job> &jobs);

    bool write(const QString &stem, const QImage &image, int frameCount, const QSize &content);
    bool writeSheet();
    int fail(Exit code, const QString &message);

    QTextStream &m_out;
    QTextStream &m_err;

    QString m_folder;
    bool m_send = false;
    bool m_failedWrite = false;
    int m_missing = 0;
    QList<Tile> m_tiles;

    // Options as given.
    QString m_project;
    QString m_screenIndex, m_programIndex, m_areaIndex, m_itemIndex;
    QString m_itemText;
    QSize m_size;
    QStringList m_backgrounds;
    QString m_lace;
    int m_colours = 2;
    int m_grey = 7;
};

// The overview of labelled pictures that the tool writes as "sheet.png"; an entry
// without a picture shows "no image".
QImage pngContactSheet(const QList<QPair<QString, QImage>> &tiles);
