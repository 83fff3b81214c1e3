#pragma once

#include "service/DomainAuth.h"

#include <QPixmap>
#include <QWidget>

class QFrame;
class QLabel;

// The certification badges of the address bar: the safe icon ImageSafe, the safe badge
// bsSkinPanelSafe (a picture and "安全 " in bsSkinPanelSafe2, the site's name in
// bsSkinPanelSafe1) and the dangerous-website badge bsSkinPanelDangerWebsite. The window
// calls Update with the active tab's address whenever that page or tab changes, and
// HideBadges when the options page shows. A click on the icon, the name or "安全 " (or
// Enter/Space on the focused safe badge) emits SafeClicked: the window then opens
// TFormDomainAdd.
class TSiteBadge : public QWidget {
    Q_OBJECT
public:
    explicit TSiteBadge(QWidget* parent = nullptr);

    void Update(const TDomainAuth& auth, const QString& address);
    void Apply(const TBadgeState& state);
    void HideBadges();

    QLabel* ImageSafe = nullptr;
    QFrame* bsSkinPanelSafe = nullptr;
    QFrame* bsSkinPanelSafe1 = nullptr;
    QFrame* bsSkinPanelSafe2 = nullptr;
    QLabel* LabelSafeName = nullptr;
    QLabel* LabelSafe = nullptr;
    QFrame* bsSkinPanelDangerWebsite = nullptr;

Q_SIGNALS:
    void SafeClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fit();
};

// The small pictures of the badges and of the download manager's mark (16 x 16).
QPixmap SafeShieldPicture();
QPixmap UnsafeShieldPicture();
// The picture for a finished download's mark; null for Mark::None.
QPixmap DownloadMarkPicture(TDomainAuth::Mark mark);
