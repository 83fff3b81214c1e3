/*
 * Runs one update check and turns its result into a bar with two answers. StartCheck creates the
 * checker, whose Offered signal leads to ShowOffer; that stores the updater's parameters and
 * reveals the bar, and the "是" button later passes them to StartUpdater.
 */
#include "service/ui/PanelUpdate.h"

#include "common/Paths.h"
#include "service/UpdateCheck.h"

#include <QLabel>
#include <QPushButton>

TPanelUpdate::TPanelUpdate(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("PanelUpdate"));
    setAccessibleName(QString::fromUtf8(kDefaultUpdateMessage));
    // The bar is not visible yet, so Qt delivers the resize event only before the first show, when
    // the label and buttons that resizeEvent uses exist.
    resize(1024, 41);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(253, 233, 217));
    setPalette(colours);
    // The selector relies on the object name set above and keeps the colour off the child widgets.
    // The palette holds the same colour, so change both together.
    setStyleSheet(QStringLiteral("#PanelUpdate { background-color: rgb(253, 233, 217); }"));

    LabelUpdate = new QLabel(QString::fromUtf8(kDefaultUpdateMessage), this);
    LabelUpdate->setObjectName(QStringLiteral("LabelUpdate"));
    // The message comes from the update server.
    LabelUpdate->setTextFormat(Qt::PlainText);
    LabelUpdate->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);

    bsSkinButtonUpdateYes = new QPushButton(QStringLiteral("是"), this);
    bsSkinButtonUpdateYes->setObjectName(QStringLiteral("bsSkinButtonUpdateYes"));
    bsSkinButtonUpdateYes->setAccessibleName(QStringLiteral("是"));
    bsSkinButtonUpdateNo = new QPushButton(QStringLiteral("否"), this);
    bsSkinButtonUpdateNo->setObjectName(QStringLiteral("bsSkinButtonUpdateNo"));
    bsSkinButtonUpdateNo->setAccessibleName(QStringLiteral("否"));
    connect(bsSkinButtonUpdateYes, &QPushButton::clicked, this, &TPanelUpdate::bsSkinButtonUpdateYesClick);
    connect(bsSkinButtonUpdateNo, &QPushButton::clicked, this, &TPanelUpdate::bsSkinButtonUpdateNoClick);

    // An explicit hide keeps the bar hidden when its parent window is shown.
    hide();
}

void TPanelUpdate::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The answers stay at the right end when a narrow window gives the bar less than its
    // 1024 pixels.
    const int w = width();
    // At 1024 pixels the label gets 880, and the buttons start at 902 and 962, leaving 8 at the
    // right. Below 144 the label's width stays at 0 instead of turning negative.
    LabelUpdate->setGeometry(12, 0, qMax(0, w - 144), height());
    bsSkinButtonUpdateYes->setGeometry(w - 122, 8, 54, 25);
    bsSkinButtonUpdateNo->setGeometry(w - 62, 8, 54, 25);
}

void TPanelUpdate::StartCheck(const QString& updateRoot, const QString& exeName)
{
    // m_check is not reset after the check ends, so each bar checks at most once.
    if (m_check || updateRoot.isEmpty())
        return;
    m_check = new TUpdateCheck(this);
    connect(m_check, &TUpdateCheck::Offered, this, &TPanelUpdate::ShowOffer);
    connect(m_check, &TUpdateCheck::Finished, this, &TPanelUpdate::CheckFinished);
    m_check->Start(updateRoot, exeName);
}

void TPanelUpdate::ShowOffer(const QString& message, const QString& parameters)
{
    m_parameters = parameters;
    LabelUpdate->setText(message);
    setAccessibleDescription(message);
    show();
    // Lifts the bar above sibling widgets that overlap it.
    raise();
}

void TPanelUpdate::bsSkinButtonUpdateYesClick()
{
    StartUpdater(m_programFolder.isEmpty() ? AppDir : m_programFolder, m_parameters);
    hide();
    Q_EMIT CloseRequested();
}

void TPanelUpdate::bsSkinButtonUpdateNoClick()
{
    hide();
}
