// LEDManager: messages to the operator and the language of the user interface.
#include "app/LEDManager.h"

#include <QApplication>
#include <QQmlEngine>
#include <QTranslator>

#include "app/KAVLanguages.h"
#include "comm/KAVTimings.h"
#include "model/KAVContentLimits.h"
#include "render/KAVFFmpeg.h"

void LEDManager::showMsg(QString content, int type, QString para)
{
    emit showMsgCalled(content, type, para);
}

int LEDManager::answerBoundMs(int kind) const
{
    const KAVTimings t = KAVTimings::current();
    return kind == 1 ? t.transferReplyMs : t.lanExchangeMs();
}

void LEDManager::reportContentLimits(const QList<const KAVScreen *> &screens)
{
    for (const QString &note : readNotes(screens))
        tellReadResult(note);
}

QStringList LEDManager::readNotes(const QList<const KAVScreen *> &screens)
{
    QStringList notes = KAVContentLimits::notes(screens, m_projectName);
    // Videos are drawn through FFmpeg's libraries: without them a video area stays black,
    // which the operator would otherwise learn from nothing.
    if (!m_videoLibrariesSaid && KAVContentLimits::holdsVideo(screens) && !KAVFFmpeg::functions()) {
        m_videoLibrariesSaid = true;
        notes << tr("projectVideosNeedFFmpeg").arg(KAVFFmpeg::libraryNames());
    }
    return notes;
}

QStringList LEDManager::infoTimeZone() const
{
    return KAVLanguages::isChinese(m_languageIndex) ? m_timeZonesCn : m_timeZonesEn;
}

void LEDManager::setLanguageIndex(int index)
{
    index = KAVLanguages::clamp(index);
    m_languageIndex = index;

    // One translator of ours is installed at a time: a switch replaces the start-up one,
    // so no text can stay in the language the program started with.
    QCoreApplication::removeTranslator(m_translator);
    if (m_translator->load(KAVLanguages::translationFile(index))) {
        if (m_startupTranslator) {
            QCoreApplication::removeTranslator(m_startupTranslator);
            m_startupTranslator = nullptr;
        }
        QCoreApplication::installTranslator(m_translator);
        if (m_engine)
            m_engine->retranslate();
    }

    m_tools.setIntValue(QStringLiteral("SelectedLan"), index);
    emit languageIndexChanged();
    emit programCountChanged();
    emit infoTimeZoneChanged();
    // The category names are shown in the operator's language.
    emit resourceTypesChanged();
    // the built-in fonts are named in the operator's language
    emit allFontsChanged();
    refreshProgram();
}
