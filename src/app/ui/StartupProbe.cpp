/*
 * Reports the browser's start to an outside script. The constructor reads the environment and
 * posts the extra tabs; the first loaded page then writes the startup trace and starts the
 * screenshot timer and the polling for the ready file, each only if its variable is set.
 */
#include "app/ui/StartupProbe.h"

#include "app/ui/FormMain.h"
#include "browser/ui/BrowserTab.h"
#include "browser/ui/TabManager.h"
#include "common/Log.h"
#include "common/Messages.h"
#include "common/StartupTrace.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>

TStartupProbe::TStartupProbe(TFormMain* form)
    : QObject(form)
    , m_form(form)
    , m_screenshot(qEnvironmentVariable("QUORVANE_SCREENSHOT"))
    , m_readyFile(qEnvironmentVariable("QUORVANE_READY_FILE"))
{
    connect(form, &TFormMain::FirstPageLoaded, this, &TStartupProbe::OnFirstPageLoaded);
    const QStringList extra = qEnvironmentVariable("QUORVANE_EXTRA_TABS").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Posted, not called, so the tabs open once the event loop runs. The event queue owns the
    // event and its payload.
    for (const QString& address : extra)
        QCoreApplication::postEvent(form, new PayloadEvent<QString>(WM_OPEN_IN_NEW_TAB, std::make_unique<QString>(address), 0));
}

void TStartupProbe::OnFirstPageLoaded()
{
    TraceStartup("first page loaded");
    WriteStartupTrace();
    if (!m_screenshot.isEmpty())
        QTimer::singleShot(1000, this, &TStartupProbe::SaveScreenshot);
    if (!m_readyFile.isEmpty())
        CheckAllLoaded();
}

void TStartupProbe::CheckAllLoaded()
{
    if (!m_form || m_form->IsClosing())
        return;
    // The count starts afresh on each poll, every 100 ms until no tab is still loading. Three
    // loaded tabs give a file with "3" and a line end.
    int tabs = 0;
    for (const auto& entry : m_form->Tabs().Tabs()) {
        if (!entry.second->loaded) {
            QTimer::singleShot(100, this, &TStartupProbe::CheckAllLoaded);
            return;
        }
        ++tabs;
    }
    QFile file(m_readyFile);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QByteArray::number(tabs) + '\n');
}

void TStartupProbe::SaveScreenshot()
{
    if (!m_form)
        return;
    QScreen* screen = m_form->windowHandle() ? m_form->windowHandle()->screen() : QGuiApplication::primaryScreen();
    QPixmap shot = screen ? screen->grabWindow(m_form->winId()) : QPixmap();
    // Some platforms do not let a program grab the screen and return a null pixmap; the window
    // then renders itself instead.
    if (shot.isNull())
        shot = m_form->grab();
    // Written under a temporary name first, so a waiting script never finds half an image. The
    // format is named because ".part" does not tell it, and the old file is removed because
    // QFile::rename does not overwrite.
    const QString temporary = m_screenshot + QStringLiteral(".part");
    if (shot.save(temporary, "PNG")) {
        QFile::remove(m_screenshot);
        QFile::rename(temporary, m_screenshot);
    } else {
        WriteLog(QStringLiteral("The screenshot could not be written: ") + m_screenshot);
    }
}
