#pragma once

#include <QDialog>

#include <array>
#include <memory>

class QTabWidget;
class TabView;

// "快递": parcel, freight and international freight tracking, three service pages. A bridge
// message from one of them opens its address in a new Chromium tab and closes the window.
class TFormCourier : public QDialog {
    Q_OBJECT
public:
    explicit TFormCourier(QWidget* parent = nullptr);
    ~TFormCourier() override;

    TabView* View(int index) const { return m_views.at(index).get(); }
    QTabWidget* PageControl() const { return bsSkinPageControl1; }

Q_SIGNALS:
    // For the main window: open the address in a new tab of the engine (0 Chromium, 1 IE).
    void OpenInNewTab(const QString& address, int engine);

private:
    bool m_bridged = false;
    QTabWidget* bsSkinPageControl1 = nullptr;
    std::array<std::unique_ptr<TabView>, 3> m_views; // crm1, crm2, crm3
};
