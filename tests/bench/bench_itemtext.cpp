// Reads item texts of growing size, ordinary and hostile, and prints the times; not a
// test. Run:
//   build/tests/bench_itemtext [largest size in kB, default 100] [repeats, default 3]
// Every time should grow in step with the size of the text.

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <limits>

#include "model/KAVInfo.h"
#include "support/TestSupport.h"

namespace {

const QString H = QStringLiteral("-K)H(V-");

// Repeats unit until the text has size characters.
QString filled(const QString &unit, int size)
{
    QString s;
    s.reserve(size + unit.size());
    while (s.size() < size)
        s += unit;
    s.truncate(size);
    return s;
}

// Ordinary text that holds the pieces of separators but no separator.
QString plainText(int size)
{
    return filled(QStringLiteral("PACK)Extra(Value ROCK)N(Volume 中文 yyyy K)MM(V dd. "), size);
}

// Field separator cores nested into each other: each removal closes up the next one.
QString nestedCores(int size)
{
    const int n = size / 8;
    return QString(QStringLiteral("K)")).repeated(n) + QString(QStringLiteral("H(V")).repeated(n);
}

// Letters around the cores, as in "K)A" ... "K)H(V" ... "A(V".
QString nestedLetters(int size)
{
    const int n = size / 6;
    return QString(QStringLiteral("K)A")).repeated(n) + QStringLiteral("K)H(V") +
           QString(QStringLiteral("A(V")).repeated(n);
}

QString captionText(const QString &content)
{
    QStringList f = KAVInfo(0, 2).fields();
    f[1] = content;
    return f.join(H);
}

QString packedSheetText(const QString &cellText)
{
    const QByteArray json = "{\"cells\":[{\"Text\":\"" + cellText.toUtf8() + "\"}]}";
    QStringList f = KAVInfo(9, 2).fields();
    f[6] = QString::fromLatin1(qCompress(json, 9).toBase64());
    return f.join(H);
}

double bestMs(int repeats, const std::function<void()> &run)
{
    double best = std::numeric_limits<double>::max();
    for (int r = 0; r < repeats; ++r) {
        QElapsedTimer t;
        t.start();
        run();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir data;
    qputenv("SORVANE_DATA_DIR", data.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testsupport::initTestApplication();
    const int largestKb = argc > 1 ? qMax(1, atoi(argv[1])) : 100;
    const int repeats = argc > 2 ? qMax(1, atoi(argv[2])) : 3;

    struct Kind {
        const char *name;
        QString (*make)(int);
    };
    const Kind kinds[] = {{"plain", plainText},
                          {"nested cores", nestedCores},
                          {"nested letters", nestedLetters}};

    std::printf("%-15s %8s %14s %14s %14s\n", "text", "kB", "setContent ms", "caption ms",
                "sheet ms");
    for (const Kind &kind : kinds) {
        for (int kb = 1; kb <= largestKb; kb *= 10) {
            const QString text = kind.make(kb * 1024);
            const QString caption = captionText(text);
            const QString sheet = packedSheetText(text);
            KAVInfo item(0, 2);
            // The operator's text, a caption read from a document, a document's packed table.
            const double content = bestMs(repeats, [&] { item.setContent(text); });
            const double read = bestMs(repeats, [&] { item.setParaString(caption, true); });
            const double table = bestMs(repeats, [&] { item.setParaString(sheet, true); });
            std::printf("%-15s %8d %14.2f %14.2f %14.2f\n", kind.name, kb, content, read, table);
            std::fflush(stdout);
        }
    }
    return 0;
}
