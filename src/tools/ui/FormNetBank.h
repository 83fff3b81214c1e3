#pragma once

#include <QDialog>

#include <memory>

class TabView;

// "安全网银": the service site's list of online banks. A bridge message opens its address
// in a new IE tab and closes the window.
class TFormNetBank : public QDialog {
    Q_OBJECT
public:
    explicit TFormNetBank(QWidget* parent = nullptr);
    ~TFormNetBank() override;

    TabView* View() const { return m_view.get(); }

Q_SIGNALS:
    void OpenInNewTab(const QString& address, int engine);

private:
    bool m_bridged = false;
    std::unique_ptr<TabView> m_view; // crm
};
