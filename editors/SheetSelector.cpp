/*
 * A popup picks either a sheet name from a combo box or, in colour mode, a colour from a grid of
 * swatch buttons; the mode is fixed at construction. setItems fills whichever control is in use.
 * Each swatch is named "btn_<index>_<colour>", and pressing one decodes that name, sets
 * m_selectedIndex and emits colorSelected without closing the popup. OK stores the combo box's
 * current index and accepts. Every resize re-centres the popup on its screen.
 */
#include "editors/SheetSelector.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QScroller>
#include <QVBoxLayout>

namespace {
// Swatch n sits at row n / 8 and column n % 8, so the tenth swatch (n = 9) lands at row 1, column
// 1.
constexpr int kButtonsPerRow = 8;
constexpr int kButtonSize = 32;
} // namespace

SheetSelector::SheetSelector(bool colorMode, QWidget *parent)
    : QDialog(parent, Qt::Popup), m_colorMode(colorMode)
{
    m_sheetBox = new QComboBox(this);
    m_sheetBox->setObjectName(QStringLiteral("sheetBox"));
    m_sheetBox->view()->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Pixel scrolling plus a left-button drag gesture let the dropdown list be flicked by
    // dragging.
    QScroller::grabGesture(m_sheetBox->view()->viewport(), QScroller::LeftMouseButtonGesture);
    // Not translated: the chooser's confirmation reads the same in every language.
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("ok"));
    connect(m_ok, &QPushButton::clicked, this, &SheetSelector::okClicked, Qt::DirectConnection);

    if (m_colorMode) {
        m_sheetBox->hide();
        auto *column = new QVBoxLayout(this);
        m_grid = new QGridLayout;
        m_grid->setSpacing(5);
        column->addLayout(m_grid);
        column->addWidget(m_ok);
    } else {
        auto *row = new QHBoxLayout(this);
        row->addWidget(m_sheetBox);
        row->addWidget(m_ok);
    }
}

void SheetSelector::setItems(const QStringList &list)
{
    m_sheetBox->clear();
    if (m_colorMode) {
        // The old buttons go at once, so repeated openings never pile them up.
        qDeleteAll(m_buttons);
        m_buttons.clear();
        int n = 0;
        for (const QString &entry : list) {
            // Skipped entries take no index, so ["red", "none", "blue"] yields btn_0_red and
            // btn_1_blue.
            if (entry == QLatin1String("none") || entry == QLatin1String("more"))
                continue;
            auto *button = new QPushButton(this);
            button->setFixedSize(kButtonSize, kButtonSize);
            // The entry is pasted unchanged as the background-color value, so it must be a colour
            // the style sheet accepts. A pressed swatch turns white.
            button->setStyleSheet(QStringLiteral("QPushButton {border:none;border-radius:5px;background-color:") +
                                  entry + QStringLiteral(";}QPushButton:pressed{background-color:white}"));
            button->setObjectName(QStringLiteral("btn_%1_%2").arg(n).arg(entry));
            // The selection fires on press, not on release.
            connect(button, &QPushButton::pressed, this, &SheetSelector::btnClicked);
            m_grid->addWidget(button, n / kButtonsPerRow, n % kButtonsPerRow);
            m_buttons.append(button);
            ++n;
        }
    } else {
        m_sheetBox->addItems(list);
    }
    // On an empty combo box, such as in colour mode, the current index stays -1.
    m_sheetBox->setCurrentIndex(0);
}

void SheetSelector::btnClicked()
{
    const QObject *button = sender();
    if (!button)
        return;
    // The colour is everything after the second "_": a colour name may not hold one, but
    // the index before it must stay readable either way.
    const QString name = button->objectName();
    const int first = name.indexOf(QLatin1Char('_'));
    const int second = name.indexOf(QLatin1Char('_'), first + 1);
    if (first < 0 || second < 0)
        return;
    // For "btn_12_red", first is 3 and second is 6, so the index is "12" and the colour is "red".
    m_selectedIndex = name.mid(first + 1, second - first - 1).toInt();
    emit colorSelected(m_type, name.mid(second + 1));
}

void SheetSelector::okClicked()
{
    // In colour mode this overwrites the swatch index with the hidden combo box's index.
    m_selectedIndex = m_sheetBox->currentIndex();
    accept();
}

void SheetSelector::resizeEvent(QResizeEvent *)
{
    const QScreen *where = screen();
    if (!where)
        return;
    move(where->geometry().center() - rect().center());
}
