#pragma once

#include <QObject>

class QWidget;
class TDomainAuth;
class TPanelUpdate;
class TSiteBadge;
class TTabManager;

// What the window shows from the service: the certification badge of the current page
// (opening the certification request form from its safe badge) and the update bar, whose
// check runs in the background and whose "是" closes the browser.
class TSiteServices : public QObject {
    Q_OBJECT
public:
    TSiteServices(QWidget& window, TTabManager& tabs, const TDomainAuth& auth, TSiteBadge& badge,
                  TPanelUpdate& updateBar);

    // Asks updateRoot + "ver.html" once, without waiting; an empty root asks nothing.
    void StartUpdateCheck(const QString& updateRoot);
    // The badge for the current tab's page; none on the options page.
    void UpdateBadge();

private:
    void OpenCertificationForm();

    QWidget& m_window;
    TTabManager& m_tabs;
    const TDomainAuth& m_auth;
    TSiteBadge& m_badge;
    TPanelUpdate& m_updateBar;
};
