#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QToolButton;
class TBrowserStores;
class TFormMain;
class TFormTranslate;

// The main window's built-in tools: the tool strip's buttons (网银, 手写, 计算, 翻译, 截图,
// 快递, 软件市场) and the menu items "Internet 选项", "关于...", "官网" and "贴吧". Each tool
// opens its window modally beside its button; what the windows hand back travels to the main
// window as its own messages (a new tab, a new download).
class TMainTools : public QObject {
    Q_OBJECT
public:
    TMainTools(TFormMain& window, TBrowserStores& stores);

    void SpeedButtonNetBankClick();
    void SpeedButtonWriteClick();
    void SpeedButtonCalcClick();
    // Also Alt+T; nothing happens while the translator is open.
    void SpeedButtonTranslateClick();
    void SpeedButtonScreenshotClick();
    void SpeedButtonCourierClick();
    void ManageSoftwareClick();
    void NInternetOptionClick();
    void AboutClick();

    TFormTranslate* Translator() const;
    // The tool strip's catalogue button, in the panel the window keeps hidden.
    QToolButton* ManageSoftwareButton() const { return m_manageSoftware; }

private:
    bool Closing() const;
    void PostOpenInNewTab(const QString& address, int engine);

    TFormMain& m_window;
    TBrowserStores& m_stores;
    QToolButton* m_manageSoftware = nullptr;
    QPointer<TFormTranslate> m_translate;
};
