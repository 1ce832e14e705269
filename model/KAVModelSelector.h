/*
 * Declares a QObject that QML drives through properties and slots, keeping the catalogue tables
 * (interfaces, communications, work modes, modules, controllers and the visible module and
 * controller lists) beside the current selection and the texts derived from it. Properties such as
 * slModels, modelDesc, areaDesc, widthDesc, heightDesc and slController have no WRITE accessor, so
 * QML only reads them and learns of changes through their NOTIFY signals. Each writable property
 * pairs a setter with a NOTIFY signal, which is what lets QML bindings update. C++ callers reach
 * the tables through const references, so they can read the tables but not change them.
 */
#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

// The selection assistant: from a colour type, an LED module, the number of modules
// across and down, a communication type and (full colour) a work mode it works out the
// screen's size and lists the controller cards that can drive it. Advisory only.
// Reads "Model.json" from localPath when that holds one, else the built-in copy.
class KAVModelSelector : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList slWorkMode READ slWorkMode WRITE setSlWorkMode NOTIFY slWorkModeChanged)
    Q_PROPERTY(QStringList slModels READ slModels NOTIFY slModelsChanged)
    Q_PROPERTY(QStringList slCommMode READ slCommMode NOTIFY slCommModeChanged)
    Q_PROPERTY(int modelCountInRow READ modelCountInRow WRITE setModelCountInRow
                   NOTIFY modelCountInRowChanged)
    Q_PROPERTY(int modelCountInCol READ modelCountInCol WRITE setModelCountInCol
                   NOTIFY modelCountInColChanged)
    Q_PROPERTY(int commMode READ commMode WRITE setCommMode NOTIFY commModeChanged)
    Q_PROPERTY(QString modelDesc READ modelDesc NOTIFY modelDescChanged)
    Q_PROPERTY(QString areaDesc READ areaDesc NOTIFY areaDescChanged)
    Q_PROPERTY(QString widthDesc READ widthDesc NOTIFY widthDescChanged)
    Q_PROPERTY(QString heightDesc READ heightDesc NOTIFY heightDescChanged)
    Q_PROPERTY(QStringList slController READ slController NOTIFY slControllerChanged)
    Q_PROPERTY(QString scanType READ scanType WRITE setScanType NOTIFY scanTypeChanged)
    Q_PROPERTY(QString scanNum READ scanNum WRITE setScanNum NOTIFY scanNumChanged)
    Q_PROPERTY(int controllerColor READ controllerColor WRITE setControllerColor
                   NOTIFY controllerColorChanged)
    Q_PROPERTY(QString localPath READ localPath WRITE setLocalPath NOTIFY localPathChanged)

public:
    // One catalogue module; colors holds integer colour types, so one module can belong to several
    // of them, as a controller's colors can.
    struct Module
    {
        int id = 0;
        QString desc;
        int width = 0;
        int height = 0;
        double pitch = 0;       // millimetres
        int interfaceId = 0;
        QString scan;
        QString number;
        QList<int> colors;
    };
    // A width and height pair; Controller::sizes keeps these inside nested lists for each colour
    // type.
    struct Size
    {
        int width = 0;
        int height = 0;
    };
    // A controller card; its colours, ports, communications and sizes are all lists, so one card
    // can support several of each.
    struct Controller
    {
        int id = 0;
        QString desc;
        QString attention;
        QList<int> colors;
        QList<QPair<int, int>> ports;        // (count, interface id)
        QList<int> communications;
        QMap<int, QList<QList<Size>>> sizes; // colour type → lists of (width, height)
    };
    struct Entry                             // a row of the id/desc tables
    {
        int id = 0;
        QString desc;
    };

    // With a parent, the object is deleted along with that parent under QObject ownership; without
    // one, whoever creates it owns it.
    explicit KAVModelSelector(QObject *parent = nullptr);

    // Publishes the class to QML as ModelSelector 1.0 of "tool.kav.modelSelector".
    static void registerQmlType();
    static QString builtInFile(); // ":/configure/Model.json"

    QStringList slWorkMode() const { return m_slWorkMode; }
    void setSlWorkMode(const QStringList &list);
    QStringList slModels() const { return m_slModels; }
    QStringList slCommMode() const;
    int modelCountInRow() const { return m_modelCountInRow; }
    void setModelCountInRow(int v);
    int modelCountInCol() const { return m_modelCountInCol; }
    void setModelCountInCol(int v);
    int commMode() const { return m_commMode; }
    void setCommMode(int v);
    QString modelDesc() const { return m_modelDesc; }
    QString areaDesc() const { return m_areaDesc; }
    QString widthDesc() const { return m_widthDesc; }
    QString heightDesc() const { return m_heightDesc; }
    QStringList slController() const { return m_slController; }
    QString scanType() const { return m_scanType; }
    void setScanType(const QString &v);
    QString scanNum() const { return m_scanNum; }
    void setScanNum(const QString &v);
    int controllerColor() const { return m_controllerColor; }
    void setControllerColor(int v);
    QString localPath() const { return m_localPath; }
    void setLocalPath(const QString &v);

    int version() const { return m_version; }
    int workModeIndex() const { return m_workModeIndex; }
    int modelIndex() const { return m_modelIndex; }
    int controllerIndex() const { return m_controllerIndex; }
    const QVector<Module> &modules() const { return m_modules; }
    const QVector<Controller> &controllers() const { return m_controllers; }
    const QVector<Controller> &visibleControllers() const { return m_visibleControllers; }
    const QVector<Entry> &interfaces() const { return m_interfaces; }
    const QVector<Entry> &communications() const { return m_communications; }

signals:
    void slWorkModeChanged();
    void slModelsChanged();
    void modelCountInRowChanged();
    void modelCountInColChanged();
    void modelDescChanged();
    void areaDescChanged();
    void widthDescChanged();
    void heightDescChanged();
    void slControllerChanged();
    void commModeChanged();
    void stepChanged(int pw, int ph, double mult);
    void scanNumChanged();
    void scanTypeChanged();
    void controllerColorChanged();
    void slCommModeChanged();
    void localPathChanged();

public slots:
    // Public slots, so QML can call them like methods; screenInfo and needUpdate also hand a value
    // back to the caller.
    void setWorkMode(int v);
    void setModel(int v);
    void setController(int v);
    void step();
    QString screenInfo();
    bool needUpdate(int v);
    void load();

protected:
    // Takes effect only for objects this one has been installed on with installEventFilter;
    // returning true there stops the event.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const Module *currentModule() const;
    bool readCatalogue(const QString &fileName); // false: no JSON object, tables untouched
    void refreshModules();
    void rebuildControllers();
    void rebuildTexts();
    static QString descOf(const QVector<Entry> &table, int id);
    static QString communicationName(const QString &desc);

    // Catalogue.
    int m_version = 0;
    QVector<Entry> m_interfaces;
    QVector<Entry> m_communications;
    QVector<Entry> m_workModes;
    QVector<Module> m_modules;
    QVector<Controller> m_controllers;
    // Separate vectors, so changing them leaves m_modules and m_controllers as they are.
    QVector<Module> m_visibleModules;
    QVector<Controller> m_visibleControllers;

    // Selection.
    int m_controllerColor = 0;
    // Each index starts at 0, the first row of its list, until a setter changes it.
    int m_workModeIndex = 0;
    int m_modelIndex = 0;
    int m_controllerIndex = 0;
    // Both counts start at 0 until set.
    int m_modelCountInRow = 0;
    int m_modelCountInCol = 0;
    int m_commMode = 0;
    QString m_scanType;
    QString m_scanNum;
    QString m_modelDesc;
    QString m_areaDesc;
    QString m_widthDesc;
    QString m_heightDesc;
    QStringList m_slModels;
    QStringList m_slController;
    QStringList m_slWorkMode;
    // mutable so that the const getter slCommMode() may fill or update it.
    mutable QStringList m_slCommMode;
    QString m_localPath;
};
