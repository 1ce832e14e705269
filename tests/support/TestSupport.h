#pragma once

#include <QCoreApplication>
#include <QApplication>
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <functional>

class QProcess;

// A wait for an event (a condition, a reply, a ready line) is bounded for a machine five
// times slower and busier than ours: a test that passes stops waiting as soon as the event
// comes, so only a failing test waits this long.
#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, ::testsupport::kEventWaitMs)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression) \
    QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, ::testsupport::kEventWaitMs)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, ::testsupport::kEventWaitMs)

namespace testsupport {

constexpr int kEventWaitMs = 30000;

// Organization and application names as the program sets them, and the resources.
void initTestApplication();

// True when this process runs fenced inside the private network namespace that
// tools/in-netns.sh makes: only loopback (and our own veth test links) exist.
bool inPrivateNetwork(QString *why = nullptr);

// Makes a veth pair inside the private namespace: link a with address addrA, link b
// with addrB (both "x.x.x.x/nn"), both up. Names start with "sv" so the fence knows them.
bool makeVethPair(const QString &a, const QString &addrA, const QString &b, const QString &addrB,
                  QString *error = nullptr);
bool removeLink(const QString &name);

// Runs an independent peer in tests/peers with the given arguments and standard input;
// returns its standard output. ok is false when it failed.
QByteArray runPeer(const QString &script, const QStringList &args, const QByteArray &input,
                   bool *ok);

// tests/data/<relative>
QString dataFile(const QString &relative);

// Hexadecimal text "72 70 61 63" ↔ bytes.
QByteArray fromHex(const QString &spaced);
QString toHex(const QByteArray &bytes);

// One request line to a fake peer's standard input and its one answer line, as JSON
// (an empty object when the peer is gone or silent for timeoutMs).
QJsonObject askPeerLine(QProcess &peer, const QJsonObject &request, int timeoutMs);

// A message text of the program's manager in the language the test loaded.
inline QString managerText(const char *key) { return QCoreApplication::translate("LEDManager", key); }

// Runs the event loop until done() holds or ms pass; done()'s last answer.
bool waitFor(const std::function<bool()> &done, int ms = kEventWaitMs);

} // namespace testsupport

#define SORVANE_TEST_MAIN(TestObject)                                                       \
    int main(int argc, char **argv)                                                        \
    {                                                                                      \
        QApplication app(argc, argv);                                                      \
        testsupport::initTestApplication();                                                \
        TestObject tc;                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                         \
        return QTest::qExec(&tc, argc, argv);                                              \
    }

// For tests that open sockets: they run only inside the private network namespace and
// report "skipped" (exit code 77) anywhere else. They never fall back to the real network.
#define SORVANE_NETWORK_TEST_MAIN(TestObject)                                               \
    int main(int argc, char **argv)                                                        \
    {                                                                                      \
        QApplication app(argc, argv);                                                      \
        testsupport::initTestApplication();                                                \
        QString why;                                                                       \
        if (!testsupport::inPrivateNetwork(&why)) {                                        \
            fprintf(stderr, "SKIP: %s\n", qPrintable(why));                               \
            return 77;                                                                     \
        }                                                                                  \
        TestObject tc;                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                         \
        return QTest::qExec(&tc, argc, argv);                                              \
    }
