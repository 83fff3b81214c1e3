#pragma once

#include <QDialog>

class QLabel;
class QPixmap;
class QPushButton;

// "关于Quorvane浏览器": the product's name, version and the service site's address.
class TFormAbout : public QDialog {
    Q_OBJECT
public:
    // logo: the picture of the tool strip's logo; a null pixmap leaves the place empty.
    explicit TFormAbout(const QPixmap& logo, QWidget* parent = nullptr);

    // Clicks the link, as the user would.
    void bsSkinLinkLabelClick();

Q_SIGNALS:
    // Asks the main window to open the address in a new tab (engine 0: Chromium).
    void OpenInNewTab(const QString& address, int engine);

private:
    QLabel* ImageLogo = nullptr;
    QLabel* bsSkinLabelTitle = nullptr;
    QLabel* bsSkinLabelVersion = nullptr;
    QPushButton* bsSkinLinkLabel = nullptr;
    QLabel* LabelCompany = nullptr;
    QPushButton* bsSkinButtonOK = nullptr;
};
