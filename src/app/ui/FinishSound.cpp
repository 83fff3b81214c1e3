#include "app/ui/FinishSound.h"

#include "common/Log.h"

#include <QAudioDeviceInfo>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

namespace {

constexpr qint64 kDeviceRecheckMs = 10000;

} // namespace

TFinishSound::TFinishSound(QObject* parent)
    : QObject(parent)
{
}

void TFinishSound::Play(const QString& path)
{
    m_lastFile = path;
    ++m_requests;
    if (!QFileInfo(path).isFile()) {
        ReportOnce(QStringLiteral("The sound file is missing: ") + path);
        return;
    }
    // Without a sound server the effect would wait for one for ever, saying nothing. Asking
    // for the device costs a connection attempt: many downloads ending together ask once.
    if (!m_deviceChecked.isValid() || m_deviceChecked.elapsed() > kDeviceRecheckMs) {
        m_hasDevice = !QAudioDeviceInfo::defaultOutputDevice().isNull();
        m_deviceChecked.start();
    }
    if (!m_hasDevice) {
        ReportOnce(QStringLiteral("No audio output device; the sound is not played: ") + path);
        return;
    }
    if (!m_effect) {
        // Made on first use: a run that never plays loads no sound.
        m_effect = new QSoundEffect(this);
        connect(m_effect, &QSoundEffect::statusChanged, this, [this] {
            if (m_effect->status() == QSoundEffect::Error)
                ReportOnce(QStringLiteral("The sound could not be played: ") + m_effect->source().toLocalFile());
        });
    }
    const QUrl source = QUrl::fromLocalFile(path);
    if (m_effect->source() != source)
        m_effect->setSource(source);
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
