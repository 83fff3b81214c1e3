/*
 * Clears the ticked items on one worker thread while the window stays responsive. A click takes a
 * copy of the ticks and starts the worker, which sends its engine calls back to the interface
 * thread through RunOnInterfaceThread. Its end arrives as a queued WorkerDone, which restores the
 * controls and closes the window after a completed or stopped run. m_idle and m_closeWhenDone
 * belong to the interface thread; the atomic m_stop is shared by both. The interface thread may
 * wait for the worker only once m_stop is set or the worker has made its last queued call, or the
 * two would block each other.
 */
#include "history/ui/ClearCache.h"

#include "browser/ui/EngineStores.h"
#include "common/Paths.h"
#include "common/ui/MessageBox.h"
#include "history/ui/BusyIndicator.h"
#include "storage/Config.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <condition_variable>
#include <mutex>

namespace {

QCheckBox* MakeCheckBox(const char* name, const char* caption, bool ticked, QWidget* parent)
{
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(box->text());
    box->setChecked(ticked);
    return box;
}

// Stores the exit switch when the keyboard focus leaves it.
class TFocusOut : public QObject {
public:
    TFocusOut(QObject* parent, std::function<void()> onLeave)
        : QObject(parent)
        , m_onLeave(std::move(onLeave))
    {
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut)
            m_onLeave();
        // False passes the event on, so the check box still handles its own focus change.
        return false;
    }

private:
    std::function<void()> m_onLeave;
};

} // namespace

TFormClearCache::TFormClearCache(THistory& history, TPageLog& pageLog, TDownloadQueue* downloads, TConfig& config,
                                 QList<TEngineStores*> engines, QWidget* parent)
    : QDialog(parent)
    , m_history(history)
    , m_pageLog(pageLog)
    , m_downloads(downloads)
    , m_config(config)
    , m_engines(std::move(engines))
{
    setObjectName(QStringLiteral("FormClearCache"));
    setWindowTitle(QStringLiteral("清理上网痕迹"));
    setAccessibleName(windowTitle());

    auto* layout = new QVBoxLayout(this);
    m_items = new QWidget(this);
    m_items->setObjectName(QStringLiteral("PanelItems"));
    auto* items = new QVBoxLayout(m_items);
    items->setContentsMargins(0, 0, 0, 0);
    // The ticks are not stored: every opening starts from these.
    m_history1 = MakeCheckBox("CheckBoxHistory", "浏览全部历史（包含历史、网页回收站）", true, m_items);
    m_downloads2 = MakeCheckBox("CheckBoxDownloads", "下载全部记录", true, m_items);
    m_cache3 = MakeCheckBox("CheckBoxCache", "浏览器缓存的图片和文件", true, m_items);
    m_addressBar4 = MakeCheckBox("CheckBoxAddressBar", "地址栏下拉全部列表", true, m_items);
    m_cookies5 = MakeCheckBox("CheckBoxCookies", "Cookies和其他网站数据（建议不清理）", false, m_items);
    for (QCheckBox* box : { m_history1, m_downloads2, m_cache3, m_addressBar4, m_cookies5 })
        items->addWidget(box);
    layout->addWidget(m_items);

    // Its parent is the window, not m_items, so it stays usable while a run disables the item
    // panel.
    m_clearOnExit = MakeCheckBox("CheckBoxClearOnExit", "退出浏览器时全部清理勾选痕迹", m_config.ClearOnExit, this);
    layout->addWidget(m_clearOnExit);
    m_clearOnExit->installEventFilter(new TFocusOut(m_clearOnExit, [this] { StoreClearOnExit(); }));
    // Also stored at once: a window closed with the frame would otherwise lose the change.
    connect(m_clearOnExit, &QCheckBox::toggled, this, &TFormClearCache::StoreClearOnExit);

    m_busyPanel = new QWidget(this);
    m_busyPanel->setObjectName(QStringLiteral("PanelBusy"));
    auto* busy = new QHBoxLayout(m_busyPanel);
    m_busy = new TBusyIndicator(m_busyPanel);
    busy->addWidget(m_busy);
    auto* busyText = new QLabel(QStringLiteral("正在清理，请稍候..."), m_busyPanel);
    busyText->setTextFormat(Qt::PlainText);
    busy->addWidget(busyText, 1);
    m_busyPanel->hide();
    layout->addWidget(m_busyPanel);

    m_donePanel = new QLabel(QStringLiteral("缓存清理完成！"), this);
    m_donePanel->setObjectName(QStringLiteral("PanelDone"));
    m_donePanel->setTextFormat(Qt::PlainText);
    m_donePanel->hide();
    layout->addWidget(m_donePanel);

    auto* buttons = new QHBoxLayout;
    m_clear = MakeButton("ButtonClear", "立即清理", this);
    m_clear->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(m_clear);
    buttons->addWidget(MakeButton("ButtonClose1", "关闭", this));
    layout->addLayout(buttons);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(MakeButton("ButtonClose2", "关闭", this));
    layout->addLayout(bottom);

    connect(m_clear, &QPushButton::clicked, this, &TFormClearCache::ButtonClearClick);
}

QPushButton* TFormClearCache::MakeButton(const char* name, const char* caption, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(button->text());
    // An auto-default button takes over the default role when focused; without it Enter stays with
    // the clear button.
    button->setAutoDefault(false);
    // The other buttons close through reject(), which decides whether a run has to be stopped
    // first. The constructor connects the clear button itself.
    if (qstrcmp(name, "ButtonClear") != 0)
        connect(button, &QPushButton::clicked, this, &TFormClearCache::reject);
    return button;
}

TFormClearCache::~TFormClearCache()
{
    // The flag must be set before the wait: a worker inside RunOnInterfaceThread is waiting for
    // this very thread, and only m_stop releases it.
    m_stop = true;
    if (m_worker)
        m_worker->wait();
}

TClearItems TFormClearCache::Items() const
{
    TClearItems items;
    items.history = m_history1->isChecked();
    items.downloads = m_downloads2->isChecked();
    items.cache = m_cache3->isChecked();
    items.addressBar = m_addressBar4->isChecked();
    items.cookies = m_cookies5->isChecked();
    return items;
}

void TFormClearCache::SetItems(const TClearItems& items)
{
    m_history1->setChecked(items.history);
    m_downloads2->setChecked(items.downloads);
    m_cache3->setChecked(items.cache);
    m_addressBar4->setChecked(items.addressBar);
    m_cookies5->setChecked(items.cookies);
}

void TFormClearCache::StoreClearOnExit()
{
    const bool on = m_clearOnExit->isChecked();
    // Both the toggle and the loss of focus lead here, so an unchanged switch is not written
    // again. The stored text is compared too, so a value that is missing from the configuration is
    // written even if the member already agrees.
    if (on == m_config.ClearOnExit && m_config.ReadValue(TConfig::KeyClearOnExit) == (on ? "1" : "0"))
        return;
    m_config.ClearOnExit = on;
    m_config.WriteValue(TConfig::KeyClearOnExit, on ? QStringLiteral("1") : QStringLiteral("0"));
}

void TFormClearCache::RunOnInterfaceThread(const std::function<void()>& call)
{
    // The worker waits for the call, but never past a stop: the interface thread may itself
    // be waiting for the worker to end.
    struct State {
        std::mutex lock;
        std::condition_variable done;
        bool finished = false;
    };
    // Shared with the queued call, because after a stop this function can return while that call
    // is still pending; a local State would be gone by the time it runs.
    auto state = std::make_shared<State>();
    // The call runs before the lock is taken, so during a long one the worker can still wake up
    // and look at m_stop.
    QMetaObject::invokeMethod(this, [call, state] {
        call();
        std::lock_guard<std::mutex> guard(state->lock);
        state->finished = true;
        state->done.notify_all();
    }, Qt::QueuedConnection);
    // Setting m_stop notifies nobody, so the wait is cut into slices of 20 ms and the flag is read
    // after each. The finished flag covers a call that ended before the wait began.
    std::unique_lock<std::mutex> guard(state->lock);
    while (!state->finished && !m_stop)
        state->done.wait_for(guard, std::chrono::milliseconds(20));
}

void TFormClearCache::ForEachEngine(void (TEngineStores::*method)())
{
    // The queued call gets its own copy of the list, as it may run after the worker has given up
    // waiting. Reading m_engines on the worker works because it does not change after
    // construction.
    const QList<TEngineStores*> engines = m_engines;
    RunOnInterfaceThread([engines, method] {
        for (TEngineStores* engine : engines)
            (engine->*method)();
    });
}

void TFormClearCache::ButtonClearClick()
{
    if (!m_idle)
        return;
    // A window used again after a stopped run still has the flag set, and the new run would be
    // told to stop at once.
    m_stop = false;
    m_idle = false;
    m_donePanel->hide();
    m_busyPanel->show();
    m_busy->Start(300);
    m_items->setEnabled(false);
    m_clear->setEnabled(false);

    TClearTraces::Hooks hooks;
    // The hooks are called from the worker, and ForEachEngine moves each call to the interface
    // thread and waits for it, so the steps keep their order.
    hooks.clearEngineCaches = [this] { ForEachEngine(&TEngineStores::ClearCache); };
    hooks.clearEngineCookies = [this] { ForEachEngine(&TEngineStores::ClearCookies); };
    hooks.clearVisitedLinks = [this] { ForEachEngine(&TEngineStores::ClearVisitedLinks); };
    auto traces = std::make_shared<TClearTraces>(m_history, m_pageLog, m_downloads, UserDataDir, hooks);
    // The ticks are read here and copied into the worker, since widgets may be used only on the
    // interface thread.
    const TClearItems items = Items();
    // Destroying a QThread that is still running ends the program, so the previous one must have
    // finished before reset() replaces it.
    if (m_worker)
        m_worker->wait();
    m_worker.reset(QThread::create([this, traces, items] {
        const bool completed = traces->Run(items, m_stop);
        // Queued to the interface thread, because WorkerDone changes widgets and deals with the
        // thread that is posting it.
        QMetaObject::invokeMethod(this, [this, completed] { WorkerDone(completed); }, Qt::QueuedConnection);
    }));
    m_worker->start(QThread::LowPriority);
}

void TFormClearCache::WorkerDone(bool completed)
{
    // The queued call can arrive before the thread function has fully returned; this wait covers
    // that short rest.
    m_worker->wait();
    m_busy->Stop();
    m_busyPanel->hide();
    m_items->setEnabled(true);
    m_clear->setEnabled(true);
    m_idle = true;
    // A confirmed stop closes the window as rejected, without Completed(), even if the run got to
    // its end before noticing the flag.
    if (m_closeWhenDone) {
        m_closeWhenDone = false;
        QDialog::reject();
        return;
    }
    // A run that did not complete leaves the window open with its controls enabled, so the user
    // can start again.
    if (completed && !m_stop) {
        m_donePanel->show();
        Q_EMIT Completed();
        accept();
    }
}

void TFormClearCache::reject()
{
    if (m_idle) {
        QDialog::reject();
        return;
    }
    // A stop is already under way and WorkerDone will close the window, so further attempts to
    // close it do not ask again.
    if (m_closeWhenDone)
        return;
    // The worker goes on while the question is open, and WorkerDone can be served meanwhile, so
    // m_idle has to be read again after the answer.
    if (ShowMessageBox(QStringLiteral("清理未完成，确定要停止吗？"), MB_YESNO, this) != IDYES)
        return;
    if (m_idle) {
        // The run ended while the question was open.
        QDialog::reject();
        return;
    }
    m_stop = true;
    m_closeWhenDone = true;
}
