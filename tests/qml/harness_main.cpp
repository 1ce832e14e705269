// Runs Quick Test files (one per ctest, "-input <file>") against the real LEDManager.
// A Widgets application comes first, because pages open Widgets dialogs. Any warning of
// the program during the run fails it, its end included (see qmlwarnings).
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QVector>
#include <QQmlEngine>
#include <QtQuickTest>

#include "QmlHarness.h"
#include "support/TestSupport.h"

#include <csignal>
#include <execinfo.h>
#include <unistd.h>

namespace {
// A crash prints the stack it happened on before the process goes, so that a rare one seen
// only in a long test log can be traced.
void printStack(int sig)
{
    static const char head[] = "harness: fatal signal, stack:\n";
    if (::write(STDERR_FILENO, head, sizeof head - 1) > 0) {
        void *frames[64];
        backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
    }
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void printStackOnCrash()
{
    void *warm[1];
    backtrace(warm, 1); // loads what backtrace needs now, not in the handler
    for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGFPE})
        std::signal(sig, printStack);
}

// A test file that wants the first-run popup says so on a line of its own.
const char *const kFirstRunMark = "// harness: first-run";

bool wantsFirstRun(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "-input") != 0)
            continue;
        QFile file(QString::fromLocal8Bit(argv[i + 1]));
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(kFirstRunMark))
            return true;
    }
    return false;
}

class Setup : public QObject
{
    Q_OBJECT
public:
    explicit Setup(bool firstRun) : m_firstRun(firstRun) {}

public slots:
    void qmlEngineAvailable(QQmlEngine *engine) { QmlHarness::install(engine, m_firstRun); }

private:
    bool m_firstRun;
};
} // namespace

int main(int argc, char **argv)
{
    printStackOnCrash();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QmlHarness::prepareApplication();

    // The real LEDManager binds UDP sockets: never outside the private network.
    QString why;
    if (!testsupport::inPrivateNetwork(&why)) {
        fprintf(stderr, "SKIP: %s\n", qPrintable(why));
        return 77;
    }

    qmlwarnings::installMessageHandler();
    Setup setup(wantsFirstRun(argc, argv));
    // Qt Test takes the message log while it runs: what it logs is also written to a file of
    // its own, read back at the end (the console keeps its output as asked).
    QTemporaryDir logDir;
    const QString log = logDir.filePath(QStringLiteral("qtest.txt"));
    QVector<QByteArray> extra{QByteArray("-o"), QFile::encodeName(log) + ",txt"};
    bool outputAsked = false;
    bool warningsBounded = false;
    for (int i = 1; i < argc; ++i) {
        outputAsked = outputAsked || qstrcmp(argv[i], "-o") == 0;
        warningsBounded = warningsBounded || qstrcmp(argv[i], "-maxwarnings") == 0;
    }
    if (!outputAsked)
        extra << QByteArray("-o") << QByteArray("-,txt");
    // (every warning logged, however many come before)
    if (!warningsBounded)
        extra << QByteArray("-maxwarnings") << QByteArray("0");
    QVector<char *> args(argv, argv + argc);
    for (QByteArray &a : extra)
        args.append(a.data());
    args.append(nullptr);
    int rc = quick_test_main_with_setup(int(args.size()) - 1, args.data(), "qml", QUICK_TEST_SOURCE_DIR, &setup);
    qmlwarnings::readTestLog(log);

    const QStringList warnings = qmlwarnings::collected();
    if (!warnings.isEmpty()) {
        fprintf(stderr, "FAIL: the program printed %d warning(s):\n", int(warnings.size()));
        for (const QString &w : warnings)
            fprintf(stderr, "  %s\n", qPrintable(w));
        if (rc == 0)
            rc = 1;
    }
    return rc;
}

#include "harness_main.moc"
