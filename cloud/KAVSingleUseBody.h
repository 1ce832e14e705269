#pragma once

#include <QByteArray>
#include <QIODevice>

// A request body that can be read once. Qt's network layer posts a request again when its
// connection closes before any answer; with this body it cannot, and the request fails
// instead. A request that makes the service act (an SMS texted) goes out once per click.
class KAVSingleUseBody : public QIODevice
{
    Q_OBJECT
public:
    explicit KAVSingleUseBody(const QByteArray &data, QObject *parent = nullptr);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    qint64 size() const override { return m_data.size(); }
    // the body cannot be read from the start again
    bool reset() override { return false; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    QByteArray m_data;
    qint64 m_read = 0;
};
