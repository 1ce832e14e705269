#pragma once

#include <QObject>
#include <QString>

// The rich-text editing back end of the text editor page (filled in with the editor).
class DocumentHandler : public QObject
{
    Q_OBJECT
public:
    explicit DocumentHandler(QObject *parent = nullptr) : QObject(parent) {}

    // The document's stored form: URL-safe Base64 of its HTML's UTF-8 bytes.
    Q_INVOKABLE QString toHtml() const { return QString(); }

    static void registerQmlType();
};
