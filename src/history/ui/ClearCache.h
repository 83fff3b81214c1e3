#pragma once

#include "history/ClearTraces.h"

#include <QDialog>
#include <QList>

#include <atomic>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QThread;
class QWidget;
class TBusyIndicator;
class TConfig;
class TDownloadQueue;
class TEngineStores;
class THistory;
class TPageLog;

// "清理上网痕迹": clears the ticked traces on a worker while a busy panel turns. Closing the
// window during a run asks "清理未完成，确定要停止吗？"; on "是" the worker is stopped and the
// window closes only once it has returned. The owner shows it modally (exec); the stores and
// engine stores outlive it.
class TFormClearCache : public QDialog {
    Q_OBJECT
public:
    TFormClearCache(THistory& history, TPageLog& pageLog, TDownloadQueue* downloads, TConfig& config,
                    QList<TEngineStores*> engines, QWidget* parent = nullptr);
    // Stops a run still going and waits for the worker (it notices the stop between steps and files).
    ~TFormClearCache() override;

    void ButtonClearClick(); // "立即清理"
    // The close buttons, the window frame and Esc come here.
    void reject() override;

    bool IsIdle() const { return m_idle; }
    TClearItems Items() const;
    void SetItems(const TClearItems& items);

Q_SIGNALS:
    void Completed();

private:
    void RunOnInterfaceThread(const std::function<void()>& call);
    void ForEachEngine(void (TEngineStores::*method)());
    void WorkerDone(bool completed);
    void StoreClearOnExit();
    QPushButton* MakeButton(const char* name, const char* caption, QWidget* parent);

    THistory& m_history;
    TPageLog& m_pageLog;
    TDownloadQueue* m_downloads;
    TConfig& m_config;
    QList<TEngineStores*> m_engines;

    std::atomic<bool> m_stop { false };
    bool m_idle = true;
    bool m_closeWhenDone = false;
    std::unique_ptr<QThread> m_worker;

    QWidget* m_items = nullptr; // the item panel
    QCheckBox* m_history1 = nullptr;
    QCheckBox* m_downloads2 = nullptr;
    QCheckBox* m_cache3 = nullptr;
    QCheckBox* m_addressBar4 = nullptr;
    QCheckBox* m_cookies5 = nullptr;
    QCheckBox* m_clearOnExit = nullptr;
    QPushButton* m_clear = nullptr;
    QWidget* m_busyPanel = nullptr;
    TBusyIndicator* m_busy = nullptr;
    QLabel* m_donePanel = nullptr;
};
