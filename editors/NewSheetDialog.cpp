/*
 * A popup dialog asks for a row count and a column count in two line edits that both start at "3".
 * OK passes each text through countOf with its own limit, stores the results in m_rows and m_cols,
 * and accepts. Close only rejects, so the stored counts keep their previous values. Callers read
 * rows() and cols() once the dialog has been accepted.
 */
#include "editors/NewSheetDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

NewSheetDialog::NewSheetDialog(QWidget *parent) : QDialog(parent, Qt::Popup)
{
    m_rowsEdit = new QLineEdit(QStringLiteral("3"), this);
    m_rowsEdit->setObjectName(QStringLiteral("rowsEdit"));
    m_colsEdit = new QLineEdit(QStringLiteral("3"), this);
    m_colsEdit->setObjectName(QStringLiteral("colsEdit"));
    m_close = new QPushButton(tr("Close"), this);
    m_close->setObjectName(QStringLiteral("close"));
    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setObjectName(QStringLiteral("ok"));

    auto *rowsLine = new QHBoxLayout;
    rowsLine->addWidget(m_rowsEdit);
    rowsLine->addWidget(new QLabel(tr("Rows"), this));
    auto *colsLine = new QHBoxLayout;
    colsLine->addWidget(m_colsEdit);
    colsLine->addWidget(new QLabel(tr("Cols"), this));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_close);
    buttons->addWidget(m_ok);
    auto *column = new QVBoxLayout(this);
    column->addLayout(rowsLine);
    column->addLayout(colsLine);
    column->addLayout(buttons);

    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, &NewSheetDialog::okClicked);
}

// Examples with limit 4368: " 12 " gives 12, "0" or "-5" gives 3, "abc" or "" gives 3, and "5000"
// gives 4368.
int NewSheetDialog::countOf(const QString &text, int limit)
{
    bool ok = false;
    const QString digits = text.trimmed();
    const qint64 n = digits.toLongLong(&ok);
    if (!ok) {
        // A run of digits too long for any integer is still a count past every limit.
        const bool allDigits = !digits.isEmpty() &&
                               std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); });
        // "99999999999999999999" overflows toLongLong but is all digits, so it gives the limit.
        // "12a" is not all digits, so it falls back to 3.
        return allDigits ? limit : 3;
    }
    if (n < 1)
        return 3;
    // Clamping to an int limit keeps the qint64 value inside int range before the cast.
    return int(std::min<qint64>(n, limit));
}

void NewSheetDialog::okClicked()
{
    // The counts are stored before accept(), so they are already set when exec() returns.
    m_rows = countOf(m_rowsEdit->text(), kMaxRows);
    m_cols = countOf(m_colsEdit->text(), kMaxCols);
    accept();
}
