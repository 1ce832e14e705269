#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextCursor>

class QQuickTextDocument;
class QTextCharFormat;
class QTextDocument;

// The rich-text editing back end of the text editor page: reads the formats at the
// TextArea's cursor for the toolbar, applies the toolbar's changes to the selection and
// turns the document into the stored form of a rich-text item.
class DocumentHandler : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(int cursorPosition READ cursorPosition WRITE setCursorPosition NOTIFY cursorPositionChanged)
    Q_PROPERTY(int selectionStart READ selectionStart WRITE setSelectionStart NOTIFY selectionStartChanged)
    Q_PROPERTY(int selectionEnd READ selectionEnd WRITE setSelectionEnd NOTIFY selectionEndChanged)
    Q_PROPERTY(QColor tableColor READ tableColor WRITE setTableColor NOTIFY tableColorChanged)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor NOTIFY textColorChanged)
    Q_PROPERTY(QColor textBackColor READ textBackColor WRITE setTextBackColor NOTIFY textBackColorChanged)
    Q_PROPERTY(QString fontFamily READ fontFamily WRITE setFontFamily NOTIFY fontFamilyChanged)
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment NOTIFY alignmentChanged)
    Q_PROPERTY(int verticalAlignment READ verticalAlignment WRITE setVerticalAlignment NOTIFY verticalAlignmentChanged)
    Q_PROPERTY(bool bold READ bold WRITE setBold NOTIFY boldChanged)
    Q_PROPERTY(bool italic READ italic WRITE setItalic NOTIFY italicChanged)
    Q_PROPERTY(bool underline READ underline WRITE setUnderline NOTIFY underlineChanged)
    Q_PROPERTY(int charSpacing READ charSpacing WRITE setCharSpacing NOTIFY charSpacingChanged)
    Q_PROPERTY(int lineHeight READ lineHeight WRITE setLineHeight NOTIFY lineHeightChanged)
    Q_PROPERTY(double fontSize READ fontSize WRITE setFontSize NOTIFY fontSizeChanged)
    Q_PROPERTY(QString filePath READ filePath NOTIFY filePathChanged)
    Q_PROPERTY(int pageWidth READ pageWidth WRITE setPageWidth)
    Q_PROPERTY(int pageHeight READ pageHeight WRITE setPageHeight)
    Q_PROPERTY(bool isTable READ isTable NOTIFY isTableChanged)
    Q_PROPERTY(int dpi READ dpi WRITE setDpi)
    Q_PROPERTY(int columnWidth READ columnWidth WRITE setColumnWidth NOTIFY columnWidthChanged)
    // Why the last text given to safeHtml cannot be shown, as the operator is told it; empty
    // when it can.
    Q_PROPERTY(QString refusal READ refusal NOTIFY refusalChanged)

public:
    explicit DocumentHandler(QObject *parent = nullptr);

    QQuickTextDocument *document() const;
    void setDocument(QQuickTextDocument *document);
    // Binds a plain text document (C++ tests and tools); QML binds `document`.
    void setTextDocument(QTextDocument *document);
    // The document every read and change works on; null when none is bound.
    QTextDocument *textDocument() const;

    int cursorPosition() const { return m_cursorPosition; }
    void setCursorPosition(int position);
    int selectionStart() const { return m_selectionStart; }
    void setSelectionStart(int position);
    int selectionEnd() const { return m_selectionEnd; }
    void setSelectionEnd(int position);

    QColor tableColor() const;
    void setTableColor(const QColor &color);
    // Black (also an unset foreground) reads as red after turning that text red: black
    // is "off" on an LED screen.
    QColor textColor();
    void setTextColor(const QColor &color);
    QColor textBackColor() const;
    void setTextBackColor(const QColor &color);
    QString fontFamily() const;
    void setFontFamily(const QString &family);
    Qt::Alignment alignment() const;
    void setAlignment(Qt::Alignment alignment);
    int verticalAlignment() const;
    void setVerticalAlignment(int alignment);
    bool bold() const;
    void setBold(bool bold);
    bool italic() const;
    void setItalic(bool italic);
    bool underline() const;
    void setUnderline(bool underline);
    int charSpacing() const;
    void setCharSpacing(int spacing);
    int lineHeight() const;
    void setLineHeight(int height);
    double fontSize() const;
    void setFontSize(double size);
    QString filePath() const { return m_filePath; }
    int pageWidth() const;
    void setPageWidth(int width);
    int pageHeight() const;
    void setPageHeight(int height);
    bool isTable() const;
    int dpi() const { return m_dpi; }
    void setDpi(int dpi) { m_dpi = dpi; }
    int columnWidth() const;
    void setColumnWidth(int width);

    QString refusal() const { return m_refusal; }

    static void registerQmlType();

signals:
    void documentChanged();
    void cursorPositionChanged();
    void selectionStartChanged();
    void selectionEndChanged();
    void fontFamilyChanged();
    void textColorChanged();
    void alignmentChanged();
    void tableColorChanged();
    void textBackColorChanged();
    void boldChanged();
    void italicChanged();
    void underlineChanged();
    void fontSizeChanged();
    void textChanged();
    void filePathChanged();
    void loaded(const QString &text);
    void error(const QString &message);
    void lineHeightChanged();
    void charSpacingChanged();
    void verticalAlignmentChanged();
    void isTableChanged();
    void columnWidthChanged();
    void refusalChanged();

public slots:
    void load(const QString &filePath);
    // html as the text area may show it: without the images and backgrounds it names, which
    // the text area would otherwise open from any path or address. A text the text area
    // could not lay out in time is refused: empty, and refusal and error() say why.
    QString safeHtml(const QString &html);
    // The document's stored form: URL-safe Base64 ("=" padded) of its HTML's UTF-8 bytes.
    QString toHtml() const;
    void insertTable(int row, int col, const QColor &color);
    void modifyTable(int type, int count);
    void mergeCell(int rows, int cols);
    void splitCell();
    void deleteTable();
    void setBackground();

private:
    // Built afresh for every read and change, positions clamped to the document.
    QTextCursor textCursor() const;
    // Merges into the selection, or into the word under the cursor when nothing is selected.
    void mergeFormatOnWordOrSelection(const QTextCharFormat &format);
    QTextCharFormat charFormat() const;
    void reset();

    QPointer<QQuickTextDocument> m_document;
    int m_cursorPosition = -1;
    int m_selectionStart = 0;
    int m_selectionEnd = 0;
    int m_dpi = 0;
    QString m_filePath;
    QString m_refusal;
    // Bound by setTextDocument, used when no QML document is bound.
    QPointer<QTextDocument> m_plainDocument;
};
