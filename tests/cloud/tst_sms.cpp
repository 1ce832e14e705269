/*
 * Tests the SMS verification-code sender in two layers: table checks of KAVSmsVerification's
 * static request, signing, host and endpoint functions, then whole exchanges in which LEDManager
 * posts to a fake Python peer started once in initTestCase. Helpers write the account into
 * QSettings, script the fake's next answer over its control channel, and collect the commandResult
 * texts of one send. The manager, the fake and m_messages are shared by every test, and cleanup
 * resets the clock, the timings and the fake's answer after each one. secretStaysInTheSettings
 * stops the fake and scans what earlier tests produced, so it is declared last; Qt Test runs slots
 * in declaration order.
 */
#include "app/LEDManager.h"
#include "cloud/KAVSmsVerification.h"
#include "comm/KAVTimings.h"
#include "model/KAVClock.h"
#include "support/ManagerFixture.h"
#include "support/PeerProcess.h"
#include "support/TestSupport.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QQmlEngine>
#include <QRandomGenerator>
#include <QSignalSpy>

// Verification codes texted through the SMS web API: the signed request as a table of
// pure cases, then the whole exchange against tests/peers/fakesms.py over HTTPS, whose
// signature check is written from the request's rules independently of this code.
class TestSms : public QObject
{
    Q_OBJECT
    using Sms = KAVSmsVerification;
    // The fake, the settings and the final scan all use this literal, so the last test can look
    // for it in messages, fake output and sandbox files.
    static constexpr const char *kKey = "abcdefghijklmnopqrstuvwxyz012345";
    static constexpr const char *kSecretId = "AKID0123456789ABCDEFGHIJKLMNOPQRSTUV";

    // Declared before m_m so that, with members destroyed in reverse order, the engine outlives
    // the manager it was handed to.
    QQmlEngine m_engine;
    std::unique_ptr<LEDManager> m_m;
    // ready() gives the url and ca path that configure writes into the settings.
    testsupport::PeerProcess m_fake;
    // Filled by the connection made in initTestCase across all tests and read only by
    // secretStaysInTheSettings.
    QStringList m_messages; // every commandResult text of the run

    static Sms::Config exampleConfig()
    {
        Sms::Config c;
        c.endpoint = "https://sms.example.test/";
        c.secretId = kSecretId;
        c.secretKey = kKey;
        c.appId = "1400000000";
        c.templateId = "123456";
        c.signName = QString::fromUtf8("测试");
        return c;
    }
    // Writes the same account the fake was started with, so requests pass its checks; with withCa
    // false the CA path is removed, so the fake's certificate is not trusted.
    void configure(bool withCa = true)
    {
        QSettings s;
        s.setValue("SmsEndpoint", m_fake.ready().value("url").toString());
        s.setValue("SmsSecretId", kSecretId);
        s.setValue("SmsSecretKey", kKey);
        s.setValue("SmsAppId", "1400000000");
        s.setValue("SmsTemplateId", "123456");
        s.setValue("SmsSignName", QString::fromUtf8("测试"));
        if (withCa)
            s.setValue("SmsCaFile", m_fake.ready().value("ca").toString());
        else
            s.remove("SmsCaFile");
    }
    // Only the sizes of this list are compared before and after a send, to count the requests the
    // fake logged.
    QJsonArray requests() { return m_fake.linesWith("params", 0, 0); }
    // Scripts the fake's next answers and waits until it took the order.
    void setVariant(const QString &variant, const QString &message = {}, double delay = 0)
    {
        // Counts the acknowledgements already seen, so the wait below needs one more than that and
        // an older acknowledgement cannot satisfy it.
        const int seen = m_fake.linesWith("control", 0, 0).size();
        m_fake.send({{"variant", variant}, {"message", message}, {"delay", delay}});
        m_fake.linesWith("control", seen + 1);
    }
    // Sends to num and waits for the one answer (or ms without one).
    QStringList ask(const QString &num, int ms = 8000)
    {
        // Created before sending, so a result emitted during sendVerificationCode itself is
        // caught.
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        m_m->sendVerificationCode(num);
        // Returns at the first result or after ms; on timeout the list comes back empty.
        testsupport::waitFor([&] { return !results.isEmpty(); }, ms);
        QStringList out;
        for (const auto &r : results) {
            // Only results whose first argument is 0xFC are returned; any other commandResult in
            // the same window is dropped.
            if (r.at(0).value<uchar>() == 0xFC)
                out << r.at(1).toString();
        }
        return out;
    }
    QString failedText() const { return LEDManager::tr("GetVerificationCodeFailed"); }

private slots:
    void initTestCase()
    {
        // One manager serves the whole run, so settings and verification state carry over between
        // tests.
        m_m = testsupport::freshManager(&m_engine);
        connect(m_m.get(), &LEDManager::commandResult, this,
                [this](uchar, const QString &text) { m_messages << text; });
        // The fake's folder sits inside the sandbox that secretStaysInTheSettings scans, so any
        // file it writes is checked for the key.
        const QString folder = qEnvironmentVariable("SORVANE_TEST_SANDBOX") + "/fakesms";
        QDir().mkpath(folder);
        QString why;
        // The fake gets the same key, id, app id, template and sign that configure writes, so its
        // independent signature check can succeed.
        QVERIFY2(m_fake.start("fakesms.py", {"--key", kKey, "--secret-id", kSecretId, "--app-id",
                                             "1400000000", "--template-id", "123456", "--sign",
                                             QString::fromUtf8("测试"), "--folder", folder},
                              &why),
                 qPrintable(why));
    }
    // After each test: a fixed clock or shortened timing must not leak into the next test, and
    // fee1 restores a plain success answer. The running() guard is there because the last test
    // stops the fake.
    void cleanup()
    {
        KAVClock::reset();
        KAVTimings::reset();
        if (m_fake.running())
            setVariant("fee1");
    }

    // The worked example: signature and body derived with Python's hmac/hashlib/base64.
    void signsTheWorkedExample()
    {
        const Sms::Config c = exampleConfig();
        // The last three arguments are the code, nonce and timestamp; the body below shows them as
        // TemplateParamSet.0=123456, Nonce=11886 and Timestamp=1700000000.
        const Sms::Params p = Sms::requestParams(c, "13800138000", 123456, 11886, 1700000000);
        // The signing text is "POST", the host, the path and "?" followed by the sorted
        // parameters, as the prefix check shows.
        const QByteArray text = Sms::signingText(Sms::signingHost(QUrl(c.endpoint)), p);
        QVERIFY(text.startsWith("POSTsms.example.test/?Action=SendSms&Language=zh-CN&Nonce=11886&"));
        const QByteArray sig = Sms::signature(text, c.secretKey);
        QCOMPARE(sig, QByteArray("LjkETFm4hwmXwB5nl6z3RkuBJ+s="));
        // Values are percent-encoded, so "+86" becomes "%2B86", the UTF-8 sign becomes
        // %E6%B5%8B%E8%AF%95, and the signature's "+s=" becomes "%2Bs%3D". Signature sits in
        // sorted position between Sign and SmsSdkAppid.
        QCOMPARE(Sms::body(p, sig),
                 QByteArray("Action=SendSms&Language=zh-CN&Nonce=11886&PhoneNumberSet.0=%2B86138"
                            "00138000&Region=ap-shanghai&SecretId=AKID0123456789ABCDEFGHIJKLMNOPQR"
                            "STUV&Sign=%E6%B5%8B%E8%AF%95&Signature=LjkETFm4hwmXwB5nl6z3RkuBJ%2Bs%"
                            "3D&SmsSdkAppid=1400000000&TemplateID=123456&TemplateParamSet.0=123456"
                            "&TemplateParamSet.1=5&Timestamp=1700000000&Version=2019-07-11"));
        // ordinal order: capitals before lower case
        const QStringList names = p.keys();
        // Ordinal comparison: "SecretId" < "Sign" since 'e' < 'i', "Sign" < "SmsSdkAppid" since
        // 'i' < 'm', and "TemplateID" < "TemplateParamSet.0" since 'I' (0x49) < 'P' (0x50).
        QVERIFY(names.indexOf("SecretId") < names.indexOf("Sign"));
        QVERIFY(names.indexOf("Sign") < names.indexOf("SmsSdkAppid"));
        QVERIFY(names.indexOf("TemplateID") < names.indexOf("TemplateParamSet.0"));
    }

    // requestRules picks the function to test by the row's tag, so a row's name decides what it
    // checks.
    void requestRules_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("mainland number gets +86") << "13800138000" << "+8613800138000";
        QTest::newRow("international number unchanged") << "+441234" << "+441234";
        QTest::newRow("host, https default port") << "https://sms.example.test/" << "sms.example.test";
        // An explicit default port is dropped just as an implicit one is; only non-default ports
        // stay in the host.
        QTest::newRow("host, https port 443") << "https://h.test:443/" << "h.test";
        QTest::newRow("host, other port") << "https://127.0.0.1:8443/" << "127.0.0.1:8443";
        QTest::newRow("host, http port 80") << "http://127.0.0.1/" << "127.0.0.1";
        QTest::newRow("allowed: https anywhere") << "https://sms.example.test/" << "yes";
        QTest::newRow("allowed: http to loopback") << "http://127.0.0.5:99/" << "yes";
        QTest::newRow("refused: http across a network") << "http://10.1.2.3/" << "no";
        QTest::newRow("refused: http by name") << "http://sms.example.test/" << "no";
        QTest::newRow("refused: no host") << "https:///x" << "no";
        QTest::newRow("refused: other scheme") << "ftp://127.0.0.1/" << "no";
    }
    void requestRules()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const QString tag = QTest::currentDataTag();
        // Renaming a row so that it loses "number" or the "host" prefix silently moves it to the
        // endpointAllowed branch.
        if (tag.contains("number")) {
            QCOMPARE(Sms::requestParams(exampleConfig(), input, 123456, 1, 2).value("PhoneNumberSet.0"),
                     expected);
        } else if (tag.startsWith("host")) {
            QCOMPARE(Sms::signingHost(QUrl(input)), expected);
        } else {
            QCOMPARE(Sms::endpointAllowed(QUrl(input)) ? QString("yes") : QString("no"), expected);
        }
    }

    // Until the whole account is configured nothing is sent.
    void unconfiguredSendsNothing()
    {
        const int before = requests().size();
        configure();
        // A single missing field is enough for the send to fail at once.
        QSettings().remove("SmsSignName");
        QCOMPARE(ask("13800138000"), QStringList{failedText()});
        QSettings().setValue("SmsSignName", "x");
        // With the sign restored, only the endpoint is wrong: http to a non-loopback address is
        // refused like a missing field.
        QSettings().setValue("SmsEndpoint", "http://10.1.2.3/");
        QCOMPARE(ask("13800138000"), QStringList{failedText()});
        // Gives any late post time to reach the fake's log before the count is compared.
        QTest::qWait(300);
        QCOMPARE(requests().size(), before);
        QVERIFY(!m_m->smsVerification().pending());
    }

    // Without the CA file the fake's certificate is not trusted: no request reaches it.
    void verifiesThePeer()
    {
        configure(false);
        const int before = requests().size();
        // The " error=" suffix carries the network layer's text for the refused TLS peer.
        const QStringList got = ask("13800138000");
        QCOMPARE(got.size(), 1);
        QVERIFY2(got.at(0).startsWith(failedText() + " error="), qPrintable(got.at(0)));
        QTest::qWait(300);
        QCOMPARE(requests().size(), before);
        QVERIFY(!m_m->smsVerification().pending());
    }

    void answers_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("message");
        // Any other value is compared literally as the single returned text.
        QTest::addColumn<QString>("expected"); // "F" failed; "F=" failed with error
        QTest::newRow("fee 1") << "fee1" << "" << "success";
        QTest::newRow("fee 0 with message") << "fee0" << "daily limit" << "daily limit";
        // nothing texted and nothing said: told so, with the service's status code if any
        QTest::newRow("fee 0 without a message")
            << "fee0" << "" << testsupport::managerText("smsNotTextedCode").arg("LimitExceeded");
        QTest::newRow("fee 0 alone") << "fee0_bare" << "" << testsupport::managerText("smsNotTexted");
        QTest::newRow("error with message") << "error" << "bad template" << "bad template";
        QTest::newRow("error without message") << "error_nomsg" << "" << "F";
        // every request ends with a message, so the get-code button comes back
        QTest::newRow("not JSON") << "notjson" << "" << "F";
        QTest::newRow("no Response") << "noresponse" << "" << "F";
        QTest::newRow("Response without a status") << "emptyresponse" << "" << "F";
        // the body goes out once: the network layer says no more than "Unknown error"
        QTest::newRow("connection closed") << "close" << "" << testsupport::managerText("smsServiceClosed");
    }
    void answers()
    {
        QFETCH(QString, variant);
        QFETCH(QString, message);
        QFETCH(QString, expected);
        configure();
        // The variant is set before counting, so its control line is not mistaken for a request.
        setVariant(variant, message);
        const int before = requests().size();
        const QStringList got = ask("13912345678");
        if (expected == "F")
            QCOMPARE(got, QStringList{failedText()});
        else if (expected == "F=")
            QVERIFY2(got.size() == 1 && got.at(0).startsWith(failedText() + " error="),
                     qPrintable(got.join('|')));
        else
            QCOMPARE(got, QStringList{expected});
        // one request per ask, also when the service closed the connection unanswered
        QTest::qWait(300);
        // Exactly one request per send: the body is not posted again after a failure or a closed
        // connection.
        QCOMPARE(requests().size(), before + 1);
        QVERIFY(!m_m->smsVerification().pending());
    }

    // Random numbers and codes: the fake's own signature and value checks pass, and the
    // code it was asked to text is the one the program keeps.
    void fakeAcceptsEveryRequest()
    {
        configure();
        for (int i = 0; i < 6; ++i) {
            // "1", then 3 + i % 7, then nine random digits: i = 0..5 gives 11-digit numbers
            // starting 13 to 18.
            const QString num = QString("1%1%2").arg(3 + i % 7).arg(
                QRandomGenerator::global()->bounded(100000000, 999999999));
            QCOMPARE(ask(num), QStringList{"success"});
            const QJsonObject last = requests().last().toObject();
            QVERIFY2(last.value("signature_ok").toBool(), qPrintable(num));
            QCOMPARE(last.value("problems").toArray().size(), 0);
            const QJsonObject params = last.value("params").toObject();
            // Numbers without "+" get the +86 prefix, matching the "mainland number gets +86" row.
            QCOMPARE(params.value("PhoneNumberSet.0").toString(), "+86" + num);
            QCOMPARE(params.value("TemplateParamSet.0").toString().toInt(),
                     m_m->smsVerification().code());
            // The kept code is at least six digits.
            QVERIFY(m_m->smsVerification().code() >= 100000);
            QCOMPARE(last.value("content_type").toString(), "application/x-www-form-urlencoded");
        }
    }

    // A service that never answers: the request ends after its wait, saying that the service
    // did not answer and how long it was waited for, and the next request is posted.
    void silentService()
    {
        configure();
        KAVTimings t;
        t.smsAnswerMs = 1000;
        KAVTimings::set(t);
        // The fake waits 4 s before answering, well past the 1000 ms answer wait set above, so the
        // manager gives up first.
        setVariant("fee1", {}, 4);
        const int before = requests().size();
        // The message gives the wait in seconds: 1000 ms is shown as 1.
        QCOMPARE(ask("13812345678", 8000), QStringList{LEDManager::tr("smsServiceSilent").arg(1)});
        QVERIFY(!m_m->smsVerification().pending());
        KAVTimings::reset();
        setVariant("fee1");
        QCOMPARE(ask("13812345678", 15000), QStringList{"success"});
        // Polled rather than compared at once: the abandoned first request and the second must
        // both appear in the fake's log.
        QTRY_COMPARE(requests().size(), before + 2);
    }

    // A second request while one is in flight posts nothing and keeps the texted code.
    void secondRequestWhilePending()
    {
        configure();
        // A 1.5 s delay keeps the first request pending while the second send is made.
        setVariant("fee1", {}, 1.5);
        const int before = requests().size();
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        m_m->sendVerificationCode("13800138000");
        // The code is readable right after sending, before any answer arrives.
        const int code = m_m->smsVerification().code();
        QVERIFY(m_m->smsVerification().pending());
        m_m->sendVerificationCode("13900139000");
        QCOMPARE(m_m->smsVerification().code(), code);
        QVERIFY(testsupport::waitFor([&] { return !results.isEmpty(); }));
        // Leaves time for a second result, which must not come.
        QTest::qWait(800);
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.at(0).at(1).toString(), QString("success"));
        QCOMPARE(requests().size(), before + 1);
        QCOMPARE(requests().last().toObject().value("params").toObject()
                     .value("TemplateParamSet.0").toString().toInt(), code);
        // 0 means the code matches the texted number; the second number was never texted, so it
        // gets 2.
        QCOMPARE(m_m->isVerificationCode("13800138000", code), 0);
        QCOMPARE(m_m->isVerificationCode("13900139000", code), 2);
    }

    void checksTheCode()
    {
        configure();
        const QDateTime start = QDateTime::currentDateTime();
        KAVClock::setFixed(start);
        QCOMPARE(ask("13800138000"), QStringList{"success"});
        const int code = m_m->smsVerification().code();
        // A neighbouring code that stays within six digits: 999999 checks 999998 instead of
        // 1000000.
        QCOMPARE(m_m->isVerificationCode("13800138000", code + 1 > 999999 ? code - 1 : code + 1), 1);
        // 2 for any number other than the texted one, the empty number included; 1 for a wrong
        // code on the right number.
        QCOMPARE(m_m->isVerificationCode("13800138001", code), 2);
        QCOMPARE(m_m->isVerificationCode("", code), 2);
        QCOMPARE(m_m->isVerificationCode("13800138000", 100), 1);
        // Still valid exactly 300 s after sending; at 301 s it answers 1.
        KAVClock::setFixed(start.addSecs(300));
        QCOMPARE(m_m->isVerificationCode("13800138000", code), 0);
        KAVClock::setFixed(start.addSecs(301));
        QCOMPARE(m_m->isVerificationCode("13800138000", code), 1);
        // expired stays expired
        KAVClock::setFixed(start.addSecs(10));
        QCOMPARE(m_m->isVerificationCode("13800138000", code), 1);
    }

    // The secret key is in the settings file and nowhere else.
    void secretStaysInTheSettings()
    {
        // Relies on the earlier tests having produced messages; run alone, this check fails.
        QVERIFY(!m_messages.isEmpty());
        for (const QString &m : qAsConst(m_messages))
            QVERIFY2(!m.contains(kKey), qPrintable(m));
        // Stopping first makes the fake's output complete before it is searched.
        m_fake.stop();
        QVERIFY(!m_fake.output().contains(kKey));
        const QString settingsFile = QSettings().fileName();
        // The settings file must be readable by its owner and by no group or other user.
        QVERIFY(QFile(settingsFile).permissions() & QFileDevice::ReadOwner);
        QVERIFY(!(QFile(settingsFile).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther)));
        // Flushes the settings so the file on disk holds the key when the sandbox is read.
        QSettings().sync();
        int holders = 0;
        // Hidden files and subdirectories are included; files that cannot be opened are skipped.
        QDirIterator it(qEnvironmentVariable("SORVANE_TEST_SANDBOX"), QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            if (f.readAll().contains(kKey)) {
                QCOMPARE(QFileInfo(path).canonicalFilePath(), QFileInfo(settingsFile).canonicalFilePath());
                ++holders;
            }
        }
        // Exactly one file holds the key, and the comparison above makes it the settings file.
        QCOMPARE(holders, 1);
    }
};

SORVANE_NETWORK_TEST_MAIN(TestSms)
#include "tst_sms.moc"
