/*
 * Draws the shield pictures and shows a site's certification state as an icon and two badges.
 * Update asks TDomainAuth for the address's state and passes it to Apply, which sets texts, widths
 * and visibility and then lets Fit settle the outer size. Clicks and keys on the child widgets
 * come together in eventFilter, which turns them into SafeClicked.
 */
#include "service/ui/SiteBadge.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// Paints on a transparent 16 x 16 pixmap, so it needs a running GUI application. The sign differs
// as well as the colour, a tick or a cross, so the two pictures can be told apart without seeing
// colour.
QPixmap Shield(const QColor& fill, bool tick)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shield;
    // The outline runs clockwise from the top centre (8,1) over the right shoulder to the tip at
    // (8,15) and back up to the left shoulder (2,3). It mirrors around x = 8, so a change on one
    // side needs its counterpart on the other.
    shield.moveTo(8, 1);
    shield.lineTo(14, 3);
    shield.cubicTo(14, 9, 12, 12.5, 8, 15);
    shield.cubicTo(4, 12.5, 2, 9, 2, 3);
    shield.closeSubpath();
    painter.fillPath(shield, fill);
    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (tick) {
        painter.drawPolyline(QPolygonF({ QPointF(5, 8), QPointF(7.5, 10.5), QPointF(11, 5.5) }));
    } else {
        painter.drawLine(QPointF(6, 5.5), QPointF(10, 10.5));
        painter.drawLine(QPointF(10, 5.5), QPointF(6, 10.5));
    }
    return picture;
}

} // namespace

QPixmap SafeShieldPicture()
{
    return Shield(QColor(46, 160, 67), true);
}

QPixmap UnsafeShieldPicture()
{
    return Shield(QColor(207, 34, 46), false);
}

QPixmap DownloadMarkPicture(TDomainAuth::Mark mark)
{
    switch (mark) {
    case TDomainAuth::Mark::Safe: return SafeShieldPicture();
    case TDomainAuth::Mark::UnSafe: return UnsafeShieldPicture();
    default: return QPixmap();
    }
}

TSiteBadge::TSiteBadge(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SiteBadge"));

    ImageSafe = new QLabel(this);
    ImageSafe->setObjectName(QStringLiteral("ImageSafe"));
    ImageSafe->setPixmap(SafeShieldPicture());
    ImageSafe->setToolTip(QStringLiteral("安全认证"));
    ImageSafe->setAccessibleName(QStringLiteral("安全认证"));
    ImageSafe->setCursor(Qt::PointingHandCursor);

    bsSkinPanelSafe = new QFrame(this);
    bsSkinPanelSafe->setObjectName(QStringLiteral("bsSkinPanelSafe"));
    bsSkinPanelSafe->setAccessibleName(QStringLiteral("安全认证"));
    // The badge can be reached with Tab but does not take the focus on a click. Without a focus
    // policy the key branch of eventFilter would get no key presses.
    bsSkinPanelSafe->setFocusPolicy(Qt::TabFocus);
    bsSkinPanelSafe->setCursor(Qt::PointingHandCursor);
    // Selecting by object name keeps the border and background off the nested frames.
    bsSkinPanelSafe->setStyleSheet(QStringLiteral("#bsSkinPanelSafe { background: rgb(230, 246, 233); border: 1px solid rgb(46, 160, 67); }"
                                                  "#bsSkinPanelSafe:focus { border: 1px dotted black; }"));
    bsSkinPanelSafe2 = new QFrame(bsSkinPanelSafe);
    bsSkinPanelSafe2->setObjectName(QStringLiteral("bsSkinPanelSafe2"));
    auto* picture = new QLabel(bsSkinPanelSafe2);
    picture->setPixmap(SafeShieldPicture());
    LabelSafe = new QLabel(QStringLiteral("安全 "), bsSkinPanelSafe2);
    LabelSafe->setObjectName(QStringLiteral("LabelSafe"));
    auto* safe2Layout = new QHBoxLayout(bsSkinPanelSafe2);
    safe2Layout->setContentsMargins(3, 0, 0, 0);
    safe2Layout->setSpacing(2);
    safe2Layout->addWidget(picture);
    safe2Layout->addWidget(LabelSafe);
    // Measured only now that the picture and label are in the layout; earlier the hint would be
    // too small. Apply adds this width to the name's, so the text of LabelSafe must not change
    // later without measuring again.
    bsSkinPanelSafe2->setFixedWidth(bsSkinPanelSafe2->sizeHint().width());

    bsSkinPanelSafe1 = new QFrame(bsSkinPanelSafe);
    bsSkinPanelSafe1->setObjectName(QStringLiteral("bsSkinPanelSafe1"));
    LabelSafeName = new QLabel(bsSkinPanelSafe1);
    LabelSafeName->setObjectName(QStringLiteral("LabelSafeName"));
    // The name comes from certification data, not from us.
    LabelSafeName->setTextFormat(Qt::PlainText);
    auto* safe1Layout = new QHBoxLayout(bsSkinPanelSafe1);
    safe1Layout->setContentsMargins(5, 0, 5, 0);
    safe1Layout->addWidget(LabelSafeName);

    auto* safeLayout = new QHBoxLayout(bsSkinPanelSafe);
    safeLayout->setContentsMargins(0, 0, 0, 0);
    safeLayout->setSpacing(0);
    safeLayout->addWidget(bsSkinPanelSafe2);
    safeLayout->addWidget(bsSkinPanelSafe1);

    bsSkinPanelDangerWebsite = new QFrame(this);
    bsSkinPanelDangerWebsite->setObjectName(QStringLiteral("bsSkinPanelDangerWebsite"));
    bsSkinPanelDangerWebsite->setAccessibleName(QStringLiteral("危险网站"));
    bsSkinPanelDangerWebsite->setStyleSheet(QStringLiteral("#bsSkinPanelDangerWebsite { background: rgb(255, 205, 205); border-radius: 3px; }"));
    auto* danger = new QLabel(QStringLiteral("危险网站"), bsSkinPanelDangerWebsite);
    danger->setObjectName(QStringLiteral("LabelDangerWebsite"));
    danger->setStyleSheet(QStringLiteral("color: rgb(180, 0, 0);"));
    auto* dangerLayout = new QHBoxLayout(bsSkinPanelDangerWebsite);
    dangerLayout->setContentsMargins(5, 0, 5, 0);
    dangerLayout->addWidget(danger);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(ImageSafe);
    layout->addWidget(bsSkinPanelSafe);
    layout->addWidget(bsSkinPanelDangerWebsite);

    // Watching the children avoids a subclass for each. The shield picture inside the badge is not
    // listed: its label ignores the mouse, so Qt passes the click up to bsSkinPanelSafe.
    for (QWidget* clickable : { static_cast<QWidget*>(ImageSafe), static_cast<QWidget*>(LabelSafeName),
                                static_cast<QWidget*>(LabelSafe), static_cast<QWidget*>(bsSkinPanelSafe) })
        clickable->installEventFilter(this);

    // Until the first update only the icon shows.
    bsSkinPanelSafe->hide();
    bsSkinPanelDangerWebsite->hide();
}

void TSiteBadge::Update(const TDomainAuth& auth, const QString& address)
{
    Apply(auth.Badge(address));
}

// Shows a given state without consulting TDomainAuth. Danger and Safe are applied independently,
// so both, one or neither can show, and from the first call on the icon follows Safe too.
void TSiteBadge::Apply(const TBadgeState& state)
{
    bsSkinPanelDangerWebsite->setVisible(state.Danger);
    LabelSafeName->setText(state.DisplayName);
    // The 10 matches the left and right margins of 5 in the name's layout. A name 60 pixels wide
    // gives 70, and with a 40 pixel picture part the badge becomes 110. The name is not shortened,
    // so a long one widens the badge.
    const int nameWidth = QFontMetrics(LabelSafeName->font()).horizontalAdvance(state.DisplayName) + 10;
    bsSkinPanelSafe1->setFixedWidth(nameWidth);
    bsSkinPanelSafe->setFixedWidth(nameWidth + bsSkinPanelSafe2->width());
    bsSkinPanelSafe->setAccessibleDescription(state.DisplayName);
    bsSkinPanelSafe->setVisible(state.Safe);
    ImageSafe->setVisible(state.Safe);
    Fit();
}

// Hides the two badges but leaves the icon as the last Apply set it. The next Apply brings back
// whatever its state calls for.
void TSiteBadge::HideBadges()
{
    bsSkinPanelSafe->hide();
    bsSkinPanelDangerWebsite->hide();
    Fit();
}

void TSiteBadge::Fit()
{
    // Inside a layout the layout sizes us; placed freely we size ourselves.
    updateGeometry();
    // Calling adjustSize inside a parent's layout would work against the size that layout assigns.
    // Hidden children do not count towards the size, which is why Fit comes after the visibility
    // changes.
    if (!parentWidget() || !parentWidget()->layout())
        adjustSize();
}

bool TSiteBadge::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Only the left button counts, and on release. Returning true ends the event here;
        // otherwise a release on a label would go on to bsSkinPanelSafe and emit SafeClicked a
        // second time.
        if (mouse->button() == Qt::LeftButton && (watched != bsSkinPanelSafe || bsSkinPanelSafe->isVisible())) {
            Q_EMIT SafeClicked();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress && watched == bsSkinPanelSafe) {
        // Return is the main key and Enter the one on the keypad; Qt reports them as different
        // keys.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            Q_EMIT SafeClicked();
            return true;
        }
    }
    // Everything else must go on to the base class. Returning true here would swallow the
    // children's other events, painting included.
    return QWidget::eventFilter(watched, event);
}
