#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// Asks for the row and column counts of a new empty table; keeps the last counts typed.
class NewSheetDialog : public QDialog
{
    Q_OBJECT
public:
    // The most lines a table can hold at the new sheet's smallest sizes (rows 14 pixels,
    // columns 13, each with its grid line, within the model's 65534-pixel extent).
    static constexpr int kMaxRows = 4368;
    static constexpr int kMaxCols = 4680;

    explicit NewSheetDialog(QWidget *parent = nullptr);

    int rows() const { return m_rows; }
    int cols() const { return m_cols; }

    QLineEdit *rowsEdit() const { return m_rowsEdit; }
    QLineEdit *colsEdit() const { return m_colsEdit; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *closeButton() const { return m_close; }

    // A typed count as the table takes it: below 1 (or no number) 3, above limit the limit.
    static int countOf(const QString &text, int limit);

private:
    void okClicked();

    QLineEdit *m_rowsEdit = nullptr;
    QLineEdit *m_colsEdit = nullptr;
    QPushButton *m_close = nullptr;
    QPushButton *m_ok = nullptr;
    int m_rows = 3;
    int m_cols = 3;
};
