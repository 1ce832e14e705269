/*
 * Texts a random six-digit code through a signed SMS web API and later checks the code the
 * operator types. send() reads the configuration from settings and builds the sorted parameters.
 * It signs the host and parameters with HMAC-SHA1 and posts them as a form body through a
 * single-use device with a timeout. handleReply() turns the reply into exactly one of the signals,
 * with readReply() deciding what a body means. check() compares against the code, phone and issue
 * time that send() stored, and it allows at most one request in flight.
 */
#include "cloud/KAVSmsVerification.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QSettings>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

#include "cloud/KAVSingleUseBody.h"
#include "model/KAVClock.h"

namespace {
// A code is valid this many seconds after its request.
constexpr qint64 kValiditySeconds = 300;
} // namespace

bool KAVSmsVerification::Config::complete() const
{
    // The CA file is the only optional field; every other setting must be non-empty after
    // trimming.
    return !endpoint.isEmpty() && !secretId.isEmpty() && !secretKey.isEmpty() && !appId.isEmpty()
           && !templateId.isEmpty() && !signName.isEmpty();
}

const QStringList &KAVSmsVerification::settingKeys()
{
    // The order matters: configFromSettings() reads these keys by index, from 0 to 6.
    static const QStringList keys{QStringLiteral("SmsEndpoint"),   QStringLiteral("SmsSecretId"),
                                  QStringLiteral("SmsSecretKey"),  QStringLiteral("SmsAppId"),
                                  QStringLiteral("SmsTemplateId"), QStringLiteral("SmsSignName"),
                                  QStringLiteral("SmsCaFile")};
    return keys;
}

KAVSmsVerification::Config KAVSmsVerification::configFromSettings()
{
    const QSettings settings;
    const QStringList &keys = settingKeys();
    // A missing key reads as an empty string, which leaves the configuration incomplete.
    auto read = [&](int i) { return settings.value(keys.at(i)).toString().trimmed(); };
    Config c;
    c.endpoint = read(0);
    c.secretId = read(1);
    c.secretKey = read(2);
    c.appId = read(3);
    c.templateId = read(4);
    c.signName = read(5);
    c.caFile = read(6);
    return c;
}

KAVSmsVerification::Params KAVSmsVerification::requestParams(const Config &config,
                                                             const QString &phone, int code,
                                                             int nonce, qint64 time)
{
    Params p;
    p.insert(QStringLiteral("Action"), QStringLiteral("SendSms"));
    p.insert(QStringLiteral("Language"), QStringLiteral("zh-CN"));
    p.insert(QStringLiteral("Nonce"), QString::number(nonce));
    // A number without a leading '+' gets "+86": "12345" becomes "+8612345", while "+4412" stays
    // as it is.
    p.insert(QStringLiteral("PhoneNumberSet.0"),
             phone.startsWith(QLatin1Char('+')) ? phone : QStringLiteral("+86") + phone);
    p.insert(QStringLiteral("Region"), QStringLiteral("ap-shanghai"));
    p.insert(QStringLiteral("SecretId"), config.secretId);
    p.insert(QStringLiteral("Sign"), config.signName);
    p.insert(QStringLiteral("SmsSdkAppid"), config.appId);
    p.insert(QStringLiteral("TemplateID"), config.templateId);
    p.insert(QStringLiteral("TemplateParamSet.0"), QString::number(code));
    p.insert(QStringLiteral("TemplateParamSet.1"), QStringLiteral("5"));
    p.insert(QStringLiteral("Timestamp"), QString::number(time));
    p.insert(QStringLiteral("Version"), QStringLiteral("2019-07-11"));
    return p;
}

QString KAVSmsVerification::signingHost(const QUrl &endpoint)
{
    const int defaultPort = endpoint.scheme() == QLatin1String("http") ? 80 : 443;
    const int port = endpoint.port(defaultPort);
    QString host = endpoint.host();
    if (port != defaultPort)
        host += QLatin1Char(':') + QString::number(port);
    return host;
}

QByteArray KAVSmsVerification::signingText(const QString &host, const Params &params)
{
    // QMap orders its keys by QString's operator<, an ordinal comparison of UTF-16 units.
    QStringList pairs;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        pairs << it.key() + QLatin1Char('=') + it.value();
    // Values go in unencoded here, unlike in the body. With host "h" and parameters A=1 and B=2,
    // the text is "POSTh/?A=1&B=2".
    return (QStringLiteral("POST") + host + QStringLiteral("/?") + pairs.join(QLatin1Char('&')))
        .toUtf8();
}

QByteArray KAVSmsVerification::signature(const QByteArray &text, const QString &secretKey)
{
    // The 20-byte HMAC-SHA1, keyed with the UTF-8 secret, becomes 28 Base64 characters.
    return QMessageAuthenticationCode::hash(text, secretKey.toUtf8(), QCryptographicHash::Sha1)
        .toBase64();
}

QByteArray KAVSmsVerification::body(Params params, const QByteArray &signature)
{
    // The signature is percent-encoded here, so Base64's '+', '/' and '=' survive form decoding.
    // Being in the map, it is sorted in among the other parameters.
    params.insert(QStringLiteral("Signature"), QString::fromLatin1(QUrl::toPercentEncoding(
                                                   QString::fromLatin1(signature))));
    QByteArrayList pairs;
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        // Only the phone number and the sign name are percent-encoded; other values, including the
        // already-encoded signature, go in as raw UTF-8. Without this, a '+' in the phone number
        // would decode as a space.
        const bool encode = it.key() == QLatin1String("PhoneNumberSet.0")
                            || it.key() == QLatin1String("Sign");
        pairs << it.key().toUtf8() + '='
                     + (encode ? QUrl::toPercentEncoding(it.value()) : it.value().toUtf8());
    }
    return pairs.join('&');
}

bool KAVSmsVerification::endpointAllowed(const QUrl &endpoint)
{
    if (!endpoint.isValid() || endpoint.host().isEmpty())
        return false;
    if (endpoint.scheme() == QLatin1String("https"))
        return true;
    return endpoint.scheme() == QLatin1String("http") && QHostAddress(endpoint.host()).isLoopback();
}

KAVSmsVerification::KAVSmsVerification(QObject *parent) : QObject(parent) {}

KAVSmsVerification::Start KAVSmsVerification::send(const QString &phone, int answerMs)
{
    const Config config = configFromSettings();
    const QUrl url(config.endpoint);
    if (!config.complete() || !endpointAllowed(url))
        return Start::Unconfigured;
    // One request at a time: the code of a request in flight is the one being texted.
    if (!m_reply.isNull())
        return Start::Pending;

    // bounded() excludes its upper end, so the code lies between 100000 and 999999, always six
    // digits.
    const int code = int(QRandomGenerator::system()->bounded(100000, 1000000));
    const int nonce = int(QRandomGenerator::system()->bounded(100000));
    const qint64 now = KAVClock::now().toSecsSinceEpoch();
    const Params params = requestParams(config, phone, code, nonce, now);
    const QByteArray sig = signature(signingText(signingHost(url), params), config.secretKey);

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    if (url.scheme() == QLatin1String("https")) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setProtocol(QSsl::SecureProtocols);
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        if (!config.caFile.isEmpty())
            tls.setCaCertificates(tls.caCertificates()
                                  + QSslCertificate::fromPath(config.caFile, QSsl::Pem));
        request.setSslConfiguration(tls);
    }
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    // A kept connection would go on with the trust settings it was opened with.
    m_network->clearConnectionCache();

    // The code, phone and issue time are stored before posting, so check() accepts the code even
    // before the service answers.
    m_code = code;
    m_phone = phone;
    m_issued = now;
    // The body goes out once: a service that closes the connection without answering may
    // have texted the code already, and the same request again would text it twice.
    const QByteArray form = body(params, sig);
    request.setHeader(QNetworkRequest::ContentLengthHeader, form.size());
    // This attribute keeps the network layer from keeping its own copy of the body, and reset()
    // returning false keeps it from rewinding the device.
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    auto *once = new KAVSingleUseBody(form);
    QNetworkReply *reply = m_network->post(request, once);
    // Parented to the reply, the body lives as long as the reply and is deleted along with it.
    once->setParent(reply);
    m_reply = reply;
    m_timedOut = false;
    m_answerMs = answerMs;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleReply(reply); });
    // every request ends: a service that never answers would keep the next one waiting
    QTimer::singleShot(answerMs, reply, [this, reply] {
        if (reply->isRunning()) {
            m_timedOut = true;
            // The abort makes the reply finish, and handleReply() then reports it as unanswered
            // because of the flag set above.
            reply->abort();
        }
    });
    return Start::Sent;
}

void KAVSmsVerification::handleReply(QNetworkReply *reply)
{
    // deleteLater() is used because this runs inside the reply's own finished signal.
    reply->deleteLater();
    if (m_reply == reply)
        m_reply.clear();
    // The timeout is tested first, because an aborted reply carries an error that would otherwise
    // reach failed().
    if (m_timedOut) {
        m_timedOut = false;
        emit unanswered(m_answerMs);
        return;
    }
    // A service that closes the connection without answering: the body goes out once, so
    // the network layer cannot send it again (and says no more than "Unknown error").
    if (reply->error() == QNetworkReply::ContentReSendError || reply->error() == QNetworkReply::RemoteHostClosedError) {
        emit closedUnanswered();
        return;
    }
    // This includes HTTP error statuses, which Qt reports as reply errors.
    if (reply->error() != QNetworkReply::NoError) {
        emit failed(reply->errorString());
        return;
    }
    const ReplyOutcome outcome = readReply(reply->readAll());
    if (outcome.kind == ReplyOutcome::Answered)
        emit answered(outcome.text);
    else if (outcome.kind == ReplyOutcome::NotTexted)
        emit notTexted(outcome.text);
    else
        emit failed(QString());
}

KAVSmsVerification::ReplyOutcome KAVSmsVerification::readReply(const QByteArray &body)
{
    // an answer that is none is a refusal without a message
    ReplyOutcome out;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    // A body that is not a JSON object with "Response" stays Refused with empty text.
    if (!doc.isObject() || !doc.object().contains(QLatin1String("Response")))
        return out;
    const QJsonObject response = doc.object().value(QLatin1String("Response")).toObject();
    // An error with a message is shown as an answer; an error without one stays Refused.
    if (response.contains(QLatin1String("Error"))) {
        const QJsonObject error = response.value(QLatin1String("Error")).toObject();
        if (error.contains(QLatin1String("Message"))) {
            out.kind = ReplyOutcome::Answered;
            out.text = error.value(QLatin1String("Message")).toString();
        }
        return out;
    }
    if (response.contains(QLatin1String("SendStatusSet"))) {
        const QJsonObject status =
            response.value(QLatin1String("SendStatusSet")).toArray().at(0).toObject();
        out.kind = ReplyOutcome::Answered;
        // With "Fee": 1, the text is "success". With fee 0 and an empty message, it falls through
        // to NotTexted, carrying "Code" (possibly empty).
        out.text = status.value(QLatin1String("Fee")).toInt(0) == 0
                       ? status.value(QLatin1String("Message")).toString()
                       : QStringLiteral("success");
        // nothing texted and nothing said: the operator is told so, not left with nothing
        if (out.text.isEmpty()) {
            out.kind = ReplyOutcome::NotTexted;
            out.text = status.value(QLatin1String("Code")).toString();
        }
    }
    return out;
}

int KAVSmsVerification::check(const QString &phone, int code)
{
    // Once more than 300 s have passed since the request, the code is wiped. With m_issued at 0
    // before any send, this always wipes it.
    if (KAVClock::now().toSecsSinceEpoch() - m_issued > kValiditySeconds)
        m_code = 0;
    // Anything below 101 fails, including the wiped or never-set 0, so a zero can never match. The
    // code is checked before the phone, so a wrong code together with a wrong phone returns 1.
    if (code < 101 || code != m_code)
        return 1;
    if (phone.isEmpty() || phone != m_phone)
        return 2;
    return 0;
}
