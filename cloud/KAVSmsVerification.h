#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// Phone-number verification before a cloud account is registered: a six-digit code is
// texted through the SMS web API and later compared with what the operator typed.
//
// The account of the SMS service is configuration (settings, empty by default). Its
// secret key is only ever used to sign; it never enters a message or a log.
class KAVSmsVerification : public QObject
{
    Q_OBJECT
public:
    struct Config
    {
        QString endpoint;   // "https://host[:port]/", or "http://" to a loopback host
        QString secretId;
        QString secretKey;
        QString appId;
        QString templateId;
        QString signName;
        QString caFile;     // optional PEM file of extra trusted certificates

        bool complete() const;
    };
    // The settings that hold the configuration (endpoint first, CA file last).
    static const QStringList &settingKeys();
    static Config configFromSettings();

    // The request, as pure functions of their inputs.
    using Params = QMap<QString, QString>; // ordered by name, ordinal comparison
    static Params requestParams(const Config &config, const QString &phone, int code,
                                int nonce, qint64 time);
    // The host as the Host header carries it: the port only when it is not the scheme's.
    static QString signingHost(const QUrl &endpoint);
    static QByteArray signingText(const QString &host, const Params &params);
    // Base64 of HMAC-SHA1 over the text, before percent-encoding.
    static QByteArray signature(const QByteArray &text, const QString &secretKey);
    // The parameters with "Signature" added, as the form body.
    static QByteArray body(Params params, const QByteArray &signature);
    // Whether the endpoint may carry the request: https, or http to a loopback host.
    static bool endpointAllowed(const QUrl &endpoint);

    // What the body of the service's reply says: a text to show (answered), or a refusal
    // without a message (also any body that is no answer of the service).
    // NotTexted: the service texted nothing (fee 0) and gave no message; text holds its
    // status code, when it gave one.
    struct ReplyOutcome
    {
        enum Kind { Refused, Answered, NotTexted } kind = Refused;
        QString text;
    };
    static ReplyOutcome readReply(const QByteArray &body);

    explicit KAVSmsVerification(QObject *parent = nullptr);

    // Draws a code and asks the service to text it. Nothing is sent or changed when the
    // configuration is incomplete or a request is still in flight.
    enum class Start { Sent, Pending, Unconfigured };
    // An answer that has not come within answerMs ends the request as a failure.
    Start send(const QString &phone, int answerMs = 30000);
    // 0 valid, 1 wrong or expired code, 2 number empty or not the one the code went to.
    int check(const QString &phone, int code);

    // For the program's own checks.
    int code() const { return m_code; }
    bool pending() const { return !m_reply.isNull(); }

signals:
    // The service's answer to show: "success" or the service's own message.
    void answered(QString text);
    // The request failed: the network error's text, or empty when the service refused
    // without a message or gave an answer that is none.
    void failed(QString networkError);
    // The service gave no answer within the request's wait (ms).
    void unanswered(int waitedMs);
    // The service closed the connection without an answer: whether it texted is not known.
    void closedUnanswered();
    // The service texted nothing and said not why: its status code, or empty.
    void notTexted(QString serviceCode);

private:
    void handleReply(QNetworkReply *reply);

    int m_code = 0;
    qint64 m_issued = 0;
    QString m_phone;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    bool m_timedOut = false;
    int m_answerMs = 0; // the wait of the request out
};
