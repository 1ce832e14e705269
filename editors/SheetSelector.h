#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;
class QGridLayout;
class QPushButton;

// The table editor's small chooser: in colour mode a grid of colour buttons that reports
// each pick and stays open; in sheet mode a list of a workbook's worksheets.
class SheetSelector : public QDialog
{
    Q_OBJECT
public:
    SheetSelector(bool colorMode, QWidget *parent = nullptr);

    void setType(const QString &type) { m_type = type; }
    QString type() const { return m_type; }
    void setItems(const QStringList &list);
    int selectedIndex() const { return m_selectedIndex; }

    bool colorMode() const { return m_colorMode; }
    QComboBox *sheetBox() const { return m_sheetBox; }
    QPushButton *okButton() const { return m_ok; }
    QGridLayout *grid() const { return m_grid; }
    QList<QPushButton *> colorButtons() const { return m_buttons; }

public slots:
    void btnClicked();

signals:
    void colorSelected(QString type, QString clr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void okClicked();

    QComboBox *m_sheetBox = nullptr;
    QPushButton *m_ok = nullptr;
    QGridLayout *m_grid = nullptr;
    QList<QPushButton *> m_buttons;
    bool m_colorMode = false;
    int m_selectedIndex = -1;
    QString m_type;
};
