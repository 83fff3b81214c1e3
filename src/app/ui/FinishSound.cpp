#include "app/ui/FinishSound.h"

#include "common/Log.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

TFinishSound::TFinishSound(QObject* parent)
    : QObject(parent)
{
}

void TFinishSound::Play(const QString& path)
{
    if (!QFileInfo(path).isFile()) {
        ReportOnce(QStringLiteral("The sound file is missing: ") + path);
        return;
    }
    if (!m_effect) {
        // Made on first use: the audio back end is not touched by a run that never plays.
        m_effect = new QSoundEffect(this);
        connect(m_effect, &QSoundEffect::statusChanged, this, [this] {
            if (m_effect->status() == QSoundEffect::Error)
                ReportOnce(QStringLiteral("The sound could not be played: ") + m_effect->source().toLocalFile());
        });
    }
    const QUrl source = QUrl::fromLocalFile(path);
    if (m_effect->source() != source)
        m_effect->setSource(source);
    m_lastFile = path;
    ++m_plays;
    // Loading and playing go on in the background; a load that fails reports through the
    // status above.
    m_effect->play();
}

void TFinishSound::ReportOnce(const QString& message)
{
    if (m_reported)
        return;
    m_reported = true;
    WriteLog(message);
}
