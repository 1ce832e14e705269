/*
 * Chooses a display module and a controller for a screen made of a grid of modules, from a JSON
 * catalogue in a chosen folder or the built-in resource. load clears and reads the catalogue into
 * tables of interfaces, communications, work modes, modules and controllers, resets the choices
 * and calls refreshModules. refreshModules keeps the modules of the chosen controller colour,
 * rebuildControllers keeps the controllers whose ports and capacity can drive the current grid and
 * formats them as rich text, and rebuildTexts writes the width, height, area and module texts. The
 * QML setters and slots re-run these steps when a choice changes, and a language change rebuilds
 * the translated lists.
 */
#include "model/KAVModelSelector.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtQml/qqml.h>

#include <cmath>

namespace {

// The integer nearest to x, halves away from zero.
double nearest(double x)
{
    return std::round(x);
}

QString decimal(double x)
{
    // Six significant digits without trailing zeros: 1.02 gives "1.02", 1234567 gives
    // "1.23457e+06".
    return QString::number(x, 'g', 6);
}

// Decimal numbers joined by ","; parts that are no number are dropped.
QList<int> intList(const QString &text)
{
    QList<int> values;
    // Empty parts and parts that are not numbers drop out, and spaces around a number are allowed:
    // "1, ,x, 2" gives 1 and 2.
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        bool ok = false;
        const int v = part.trimmed().toInt(&ok, 10);
        if (ok)
            values << v;
    }
    return values;
}

// "a*b" with exactly two parts, both numbers.
bool pairOf(const QString &text, int &first, int &second)
{
    // "16*32" gives 16 and 32; "16*32*2" or "16" fails. first and second are written whenever
    // there are two parts, even when false is returned, so callers use them only on true.
    const QStringList parts = text.split(QLatin1Char('*'));
    if (parts.size() != 2)
        return false;
    bool ok1 = false, ok2 = false;
    first = parts.at(0).trimmed().toInt(&ok1, 10);
    second = parts.at(1).trimmed().toInt(&ok2, 10);
    return ok1 && ok2;
}

QString colourName(int colour)
{
    // Colour ids 0 to 2 have names; any other id gives an empty name that still takes a place in
    // the joined list.
    switch (colour) {
    case 0: return KAVModelSelector::tr("单色");
    case 1: return KAVModelSelector::tr("双色");
    case 2: return KAVModelSelector::tr("全彩");
    default: return QString();
    }
}

} // namespace

KAVModelSelector::KAVModelSelector(QObject *parent)
    : QObject(parent)
{
    // Filtering the application's events is how LanguageChange reaches eventFilter; with no
    // application object yet, language changes are not followed.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    // Loading here fills every list before QML reads a property.
    load();
}

void KAVModelSelector::registerQmlType()
{
    qmlRegisterType<KAVModelSelector>("tool.kav.modelSelector", 1, 0, "ModelSelector");
}

QString KAVModelSelector::builtInFile()
{
    return QStringLiteral(":/configure/Model.json");
}

// The five communications every catalogue names, shown in the operator's language; a
// communication the program does not know is shown as the catalogue writes it.
QString KAVModelSelector::communicationName(const QString &desc)
{
    // QT_TR_NOOP only marks the names for translation; the catalogue's text is matched against the
    // untranslated name, and tr translates it on return.
    static const char *const known[] = {QT_TR_NOOP("WiFi"), QT_TR_NOOP("U盘"), QT_TR_NOOP("网口"),
                                        QT_TR_NOOP("4G"), QT_TR_NOOP("蓝牙")};
    for (const char *name : known)
        if (desc == QString::fromUtf8(name))
            return tr(name);
    return desc;
}

QString KAVModelSelector::descOf(const QVector<Entry> &table, int id)
{
    // The first entry with the id wins; an unknown id gives empty text.
    for (const Entry &e : table) {
        if (e.id == id)
            return e.desc;
    }
    return QString();
}

const KAVModelSelector::Module *KAVModelSelector::currentModule() const
{
    // Null when the colour filter left no module; each caller then does nothing.
    if (m_modelIndex < 0 || m_modelIndex >= m_visibleModules.size())
        return nullptr;
    return &m_visibleModules.at(m_modelIndex);
}

// ---- properties ---------------------------------------------------------------------

void KAVModelSelector::setSlWorkMode(const QStringList &list)
{
    if (list == m_slWorkMode)
        return;
    m_slWorkMode = list;
    rebuildControllers();
    rebuildTexts();
}

QStringList KAVModelSelector::slCommMode() const
{
    // Built on the first read after load or a language change cleared it; index 0 is "all",
    // matching commMode 0, which rebuildControllers takes as no filter.
    if (m_slCommMode.isEmpty()) {
        m_slCommMode << tr("全部");
        for (const Entry &e : m_communications)
            m_slCommMode << communicationName(e.desc);
    }
    return m_slCommMode;
}

void KAVModelSelector::setModelCountInRow(int v)
{
    // The counts are one less than the modules along each side: 0 means a single module across.
    if (v == m_modelCountInRow)
        return;
    m_modelCountInRow = v;
    emit modelCountInRowChanged();
    rebuildControllers();
    rebuildTexts();
}

void KAVModelSelector::setModelCountInCol(int v)
{
    if (v == m_modelCountInCol)
        return;
    m_modelCountInCol = v;
    emit modelCountInColChanged();
    rebuildControllers();
    rebuildTexts();
}

void KAVModelSelector::setCommMode(int v)
{
    if (v == m_commMode)
        return;
    m_commMode = v;
    emit commModeChanged();
    rebuildControllers();
    rebuildTexts();
}

void KAVModelSelector::setScanType(const QString &v)
{
    // Scan type and number only announce their change; they rebuild no list or text.
    if (v == m_scanType)
        return;
    m_scanType = v;
    emit scanTypeChanged();
}

void KAVModelSelector::setScanNum(const QString &v)
{
    if (v == m_scanNum)
        return;
    m_scanNum = v;
    emit scanNumChanged();
}

void KAVModelSelector::setControllerColor(int v)
{
    if (v == m_controllerColor)
        return;
    m_controllerColor = v;
    emit controllerColorChanged();
    // Full colour switches to work mode 1 before refreshModules, which resets the model and
    // controller choices for the new colour.
    if (v == 2)
        m_workModeIndex = 1;
    refreshModules();
}

void KAVModelSelector::setLocalPath(const QString &v)
{
    if (v == m_localPath)
        return;
    m_localPath = v;
    // The catalogue is reloaded before the signal, so a reader of localPath already finds the new
    // lists.
    load();
    emit localPathChanged();
}

// ---- slots --------------------------------------------------------------------------

void KAVModelSelector::setWorkMode(int v)
{
    // No equality check: every call rebuilds. The work mode only picks the capacity list for full
    // colour.
    m_workModeIndex = v;
    rebuildControllers();
    rebuildTexts();
}

void KAVModelSelector::setModel(int v)
{
    // An index past the visible modules is ignored, so setModel(0) with none visible changes
    // nothing.
    if (v < 0 || v >= m_visibleModules.size())
        return;
    m_modelIndex = v;
    const Module &m = m_visibleModules.at(v);
    emit stepChanged(m.width, m.height, m.pitch);
    // Scan type and number follow the chosen module, each announced only when it differs.
    if (m_scanType != m.scan) {
        m_scanType = m.scan;
        emit scanTypeChanged();
    }
    if (m_scanNum != m.number) {
        m_scanNum = m.number;
        emit scanNumChanged();
    }
    // The grid counts are announced though unchanged, so bound views read them again for the new
    // module.
    emit modelCountInColChanged();
    emit modelCountInRowChanged();
    rebuildControllers();
    rebuildTexts();
}

void KAVModelSelector::setController(int v)
{
    // Not range-checked here; rebuildControllers puts an index past the list back to 0.
    m_controllerIndex = v;
    rebuildTexts();
}

void KAVModelSelector::step()
{
    const Module *m = currentModule();
    if (!m)
        return;
    emit stepChanged(m->width, m->height, m->pitch);
    emit modelCountInColChanged();
    emit modelCountInRowChanged();
}

QString KAVModelSelector::screenInfo()
{
    const Module *m = currentModule();
    if (!m)
        return QString();
    // With counts 3 and 1, a 64*32 module and pitch 4: 4 across and 2 down, W is 256 points, and
    // the width in metres is round(256*4/10)/100 = 1.02.
    const int across = m_modelCountInRow + 1;
    const int down = m_modelCountInCol + 1;
    const double W = double(across) * m->width;
    const double H = double(down) * m->height;
    const double p = m->pitch;
    QString text = tr("单元板:") + m->desc + QLatin1Char('\n');
    // The work mode line appears only for full colour; an index past the names gives an empty
    // name.
    if (m_controllerColor == 2)
        text += tr("工作模式:%1").arg(m_slWorkMode.value(m_workModeIndex)) + QLatin1Char('\n');
    text += tr("屏宽:%1张=%2米=%3点")
                .arg(QString::number(across), decimal(nearest(W * p / 10) / 100), decimal(W))
            + QLatin1Char('\n');
    text += tr("屏高:%1张=%2米=%3点")
                .arg(QString::number(down), decimal(nearest(H * p / 10) / 100), decimal(H));
    return text;
}

// A translator installed for another language: the texts written here follow it.
bool KAVModelSelector::eventFilter(QObject *watched, QEvent *event)
{
    // Only the application's language change counts; the event is passed on, never consumed.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::LanguageChange) {
        m_slCommMode.clear();
        emit slCommModeChanged();
        rebuildControllers();
        rebuildTexts();
    }
    return QObject::eventFilter(watched, event);
}

bool KAVModelSelector::needUpdate(int v)
{
    // m_version is set only from a catalogue's "ver", so a catalogue without it leaves the
    // previous value.
    return m_version < v;
}

void KAVModelSelector::load()
{
    // Every table and list is cleared first, so a second load does not append to the first
    // catalogue.
    m_interfaces.clear();
    m_communications.clear();
    m_workModes.clear();
    m_modules.clear();
    m_controllers.clear();
    m_visibleModules.clear();
    m_visibleControllers.clear();
    m_slModels.clear();
    m_slController.clear();
    m_slWorkMode.clear();
    m_slCommMode.clear();

    // Only an explicit folder is searched: the working directory is nobody's catalogue.
    QString local;
    // An empty path means the built-in catalogue only; otherwise "Model.json" is looked for in
    // that folder, with a slash added when missing.
    if (!m_localPath.isEmpty()) {
        local = m_localPath;
        if (!local.endsWith(QLatin1Char('/')))
            local += QLatin1Char('/');
        local += QLatin1String("Model.json");
    }
    if (!local.isEmpty() && QFileInfo::exists(local)) {
        // readCatalogue fails only before it appends anything, so the built-in catalogue is read
        // into empty tables.
        if (!readCatalogue(local)) {
            qWarning("KAVModelSelector: %s is no catalogue; using the built-in one",
                     qPrintable(local));
            readCatalogue(builtInFile());
        }
    } else if (!readCatalogue(builtInFile())) {
        qWarning("KAVModelSelector: the built-in catalogue does not load");
    }
    emit slWorkModeChanged();
    emit slCommModeChanged();

    // The old values are kept so that colour and communication signal only when the reset changes
    // them.
    const int oldColor = m_controllerColor;
    const int oldComm = m_commMode;
    m_modelIndex = 0;
    m_workModeIndex = 0;
    m_modelCountInCol = 0;
    m_modelCountInRow = 0;
    m_controllerColor = 0;
    m_commMode = 0;
    if (oldColor != 0)
        emit controllerColorChanged();
    if (oldComm != 0)
        emit commModeChanged();
    // refreshModules fills the module list for colour 0, then setModel(0) pushes the first
    // module's scan values and step.
    refreshModules();
    setModel(0);
}

// ---- internals ----------------------------------------------------------------------

bool KAVModelSelector::readCatalogue(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject root = doc.object();

    if (root.contains(QLatin1String("ver")))
        m_version = root.value(QLatin1String("ver")).toInt();

    // A missing "id" or "desc" reads as 0 or empty text.
    auto readEntries = [&root](const char *key, QVector<Entry> &table) {
        const QJsonArray rows = root.value(QLatin1String(key)).toArray();
        for (const QJsonValue &v : rows) {
            const QJsonObject o = v.toObject();
            table.append({o.value(QLatin1String("id")).toInt(),
                          o.value(QLatin1String("desc")).toString()});
        }
    };
    readEntries("interface", m_interfaces);
    readEntries("communicate", m_communications);

    const QJsonArray models = root.value(QLatin1String("model")).toArray();
    for (const QJsonValue &v : models) {
        const QJsonObject o = v.toObject();
        Module m;
        m.id = o.value(QLatin1String("id")).toInt();
        m.desc = o.value(QLatin1String("desc")).toString();
        m.width = o.value(QLatin1String("width")).toInt();
        m.height = o.value(QLatin1String("height")).toInt();
        // The module's pitch is read from "multiple"; screenInfo and rebuildTexts scale points by
        // it into millimetres.
        m.pitch = o.value(QLatin1String("multiple")).toDouble();
        m.interfaceId = o.value(QLatin1String("interface")).toInt();
        m.scan = o.value(QLatin1String("scan")).toString();
        m.number = o.value(QLatin1String("number")).toString();
        m.colors = intList(o.value(QLatin1String("color")).toString());
        m_modules.append(m);
    }

    readEntries("workmode", m_workModes);
    for (const Entry &e : qAsConst(m_workModes))
        m_slWorkMode << e.desc;

    const QJsonArray controllers = root.value(QLatin1String("controller")).toArray();
    for (const QJsonValue &v : controllers) {
        const QJsonObject o = v.toObject();
        Controller c;
        c.id = o.value(QLatin1String("id")).toInt();
        c.desc = o.value(QLatin1String("desc")).toString();
        c.attention = o.value(QLatin1String("attention")).toString();
        c.colors = intList(o.value(QLatin1String("color")).toString());
        c.communications = intList(o.value(QLatin1String("communicate")).toString());
        // Ports come as "count*interface id" joined by ",": "2*3,4*1" gives two ports of interface
        // 3 and four of interface 1; other parts drop out.
        const QStringList ports =
            o.value(QLatin1String("interface")).toString().split(QLatin1Char(','));
        for (const QString &port : ports) {
            int count = 0, id = 0;
            if (pairOf(port, count, id))
                c.ports.append({count, id});
        }
        // The keys of "size" are colour ids; a key that is no number is skipped.
        const QJsonObject sizes = o.value(QLatin1String("size")).toObject();
        for (auto it = sizes.begin(); it != sizes.end(); ++it) {
            bool ok = false;
            const int colour = it.key().toInt(&ok, 10);
            if (!ok)
                continue;
            // Full colour holds one list per work mode.
            const QChar listSeparator = it.key() == QLatin1String("2") ? QLatin1Char(';')
                                                                        : QLatin1Char(',');
            QList<QList<Size>> lists;
            const QStringList listTexts = it.value().toString().split(listSeparator);
            for (const QString &listText : listTexts) {
                QList<Size> list;
                // Each list holds "height*width" entries joined by ".": "32*512.64*256" gives 512
                // wide at 32 high and 256 wide at 64 high.
                const QStringList entries = listText.split(QLatin1Char('.'));
                for (const QString &entry : entries) {
                    int height = 0, width = 0;
                    if (pairOf(entry, height, width))
                        list.append({width, height});
                }
                // An empty list is still appended, so list positions stay those of the work modes.
                lists.append(list);
            }
            c.sizes.insert(colour, lists);
        }
        m_controllers.append(c);
    }
    return true;
}

void KAVModelSelector::refreshModules()
{
    m_slModels.clear();
    m_visibleModules.clear();
    for (const Module &m : qAsConst(m_modules)) {
        // A module is visible only if its colour list holds the chosen controller colour.
        if (m.colors.contains(m_controllerColor)) {
            m_visibleModules.append(m);
            m_slModels << m.desc;
        }
    }
    // The model index is reset before rebuilding so currentModule reads the first visible module;
    // setModel then announces it, and the controller choice goes back to the first.
    m_modelIndex = 0;
    emit slModelsChanged();
    rebuildControllers();
    rebuildTexts();
    setModel(0);
    m_controllerIndex = 0;
    rebuildTexts();
    step();
}

void KAVModelSelector::rebuildControllers()
{
    m_slController.clear();
    m_visibleControllers.clear();
    if (const Module *m = currentModule()) {
        const int across = m_modelCountInRow + 1;
        const int down = m_modelCountInCol + 1;
        const qint64 W = qint64(across) * m->width;
        const qint64 H = qint64(down) * m->height;
        // Full colour takes the capacity list of the current work mode; the other colours use only
        // the first list.
        const int listIndex = m_controllerColor == 2 ? m_workModeIndex : 0;
        for (const Controller &c : qAsConst(m_controllers)) {
            if (!c.colors.contains(m_controllerColor))
                continue;
            // commMode 0 is no filter; otherwise the controller must list communication id
            // commMode - 1.
            if (m_commMode > 0 && !c.communications.contains(m_commMode - 1))
                continue;
            // One HUB port per module row.
            bool portFits = false;
            // A port serves one module row, so a port of the module's interface needs a count of
            // at least down: 2 rows need a count of 2 or more.
            for (const auto &port : c.ports) {
                if (port.second == m->interfaceId && port.first >= down)
                    portFits = true;
            }
            if (!portFits)
                continue;
            const QList<QList<Size>> lists = c.sizes.value(m_controllerColor);
            if (listIndex < 0 || listIndex >= lists.size())
                continue;
            const Size *capacity = nullptr;
            for (const Size &s : lists.at(listIndex)) {
                // The screen height must equal a listed height exactly, and the first match gives
                // the capacity: with H 64 and an entry 256 wide at 64 high, W 256 fits and W 320
                // does not.
                if (s.height == H) {
                    capacity = &s;
                    break;
                }
            }
            if (!capacity || W > capacity->width)
                continue;

            // The entry is shown as rich text; the catalogue's own texts (a folder's copy is
            // anybody's file) are shown as written, never as markup that could load an image.
            QStringList colours;
            for (int colour : c.colors)
                colours << colourName(colour);
            QStringList ports;
            for (const auto &port : c.ports)
                ports << tr("%1个%2").arg(QString::number(port.first),
                                                      descOf(m_interfaces, port.second).toHtmlEscaped());
            QStringList comms;
            for (int id : c.communications)
                comms << communicationName(descOf(m_communications, id)).toHtmlEscaped();
            QString entry = QStringLiteral("<b><font color=\"blue\">") + c.desc.toHtmlEscaped()
                + QStringLiteral("</font></b><br>") + tr("颜色:")
                + colours.join(QLatin1Char(',')) + QStringLiteral("<br>")
                + tr("接口:") + ports.join(QLatin1Char(','))
                + QStringLiteral("<br>") + tr("通讯方式:")
                + comms.join(QLatin1Char(',')) + QStringLiteral("<br>")
                + tr("带载面积:")
                + QStringLiteral("%1*%2").arg(QString::number(capacity->width),
                                              QString::number(capacity->height));
            if (!c.attention.isEmpty())
                entry += QStringLiteral("<br><font color=\"red\">") + c.attention.toHtmlEscaped()
                    + QStringLiteral("</font>");
            // Both lists grow together, so a controller index points to the same controller in
            // each.
            m_visibleControllers.append(c);
            m_slController << entry;
        }
    }
    if (m_controllerIndex >= m_slController.size())
        m_controllerIndex = 0;
    emit slControllerChanged();
}

void KAVModelSelector::rebuildTexts()
{
    const Module *m = currentModule();
    if (!m)
        return;
    const int across = m_modelCountInRow + 1;
    const int down = m_modelCountInCol + 1;
    const qint64 W = qint64(across) * m->width;
    const qint64 H = qint64(down) * m->height;
    const double p = m->pitch;

    // Width in metres as in screenInfo, rounded to the centimetre: W 256 at pitch 4 gives 1.02.
    const QString widthParts[] = {tr("%1张").arg(across), tr("%1米").arg(decimal(nearest(W * p / 10) / 100)),
                                  tr("%1点").arg(W)};
    m_widthDesc = widthParts[0] + QStringLiteral("  ") + widthParts[1] + QStringLiteral("  ") + widthParts[2];
    m_heightDesc = tr("%1张").arg(down) + QLatin1Char('\n')
                   + tr("%1米").arg(decimal(nearest(H * p / 10) / 100)) + QLatin1Char('\n')
                   + tr("%1点").arg(H);
    // The area is W*H*p*p square millimetres over 10000, rounded, then over 100: 256*64*16/10000 =
    // 26.2144, so 0.26 square metres.
    m_areaDesc = tr("总数量:  %1张").arg(qint64(across) * down) + QLatin1Char('\n')
                 + tr("总面积:  %1平方米").arg(decimal(nearest(double(W) * H * p * p / 10000) / 100))
                 + QLatin1Char('\n') + tr("总点数:  %1点").arg(W * H);
    // Module size in millimetres is points times pitch: 64 points at pitch 4 is 256 mm.
    m_modelDesc = tr("模组尺寸:%1mm*%2mm,HUB接口:%3")
                      .arg(decimal(m->width * p), decimal(m->height * p),
                           descOf(m_interfaces, m->interfaceId));
    emit modelDescChanged();
    emit widthDescChanged();
    emit heightDescChanged();
    emit areaDescChanged();
}
