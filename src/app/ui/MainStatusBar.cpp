/*
 * Lays out the bottom bar in one row and keeps pointers to its labels and buttons for the setters.
 * The labels themselves hold the advertisement's caption, the status and the zoom text, and the
 * getters read them back from there. Only the advertisement's address is stored apart, since it is
 * needed at the moment of a click. Clicks on the advertisement and on the download button leave as
 * signals, while the speed button is merely handed out for others to connect.
 */
#include "app/ui/MainStatusBar.h"

#include "app/ui/ClickLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTextDocument>
#include <QToolButton>

TMainStatusBar::TMainStatusBar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("bsSkinPanelBottom"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(26);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(8);

    m_ad = new TClickLabel(this);
    m_ad->setTextFormat(Qt::PlainText);
    m_ad->setObjectName(QStringLiteral("LabelAd"));
    m_ad->setCursor(Qt::PointingHandCursor);
    // The address is read at the time of the click, so the latest SetAd counts. With an empty
    // address the click is dropped.
    connect(m_ad, &TClickLabel::Clicked, this, [this] {
        if (!m_adAddress.isEmpty())
            Q_EMIT AdClicked(m_adAddress);
    });
    auto* statusPanel = new QWidget(this);
    statusPanel->setObjectName(QStringLiteral("bsSkinPanelStatus"));
    auto* status = new QHBoxLayout(statusPanel);
    status->setContentsMargins(0, 0, 0, 0);
    m_status = new QLabel(statusPanel);
    m_status->setObjectName(QStringLiteral("LabelStatus"));
    m_status->setTextFormat(Qt::PlainText);
    status->addWidget(m_status);

    const auto button = [this](const char* name, const QString& caption) {
        auto* result = new QToolButton(this);
        result->setObjectName(QString::fromLatin1(name));
        result->setText(caption);
        result->setAutoRaise(true);
        // The button can be reached with the Tab key, but a mouse click does not take the focus
        // away from the page.
        result->setFocusPolicy(Qt::TabFocus);
        result->setFixedHeight(22);
        return result;
    };
    m_download = button("bsSkinSpeedButtonDownload", QStringLiteral("下载"));
    connect(m_download, &QToolButton::clicked, this, &TMainStatusBar::DownloadsClicked);
    m_speed = button("bsSkinSpeedButtonSpeed", QStringLiteral("加速"));
    m_zoom = new QLabel(QStringLiteral("100%"), this);
    m_zoom->setObjectName(QStringLiteral("LabelScale"));
    // Short texts share the same width, so the row does not shift as the zoom goes from 90% to
    // 100%.
    m_zoom->setMinimumWidth(40);
    m_zoom->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    row->addWidget(m_ad);
    // The only stretching part: the status text gets all the width the others leave.
    row->addWidget(statusPanel, 1);
    row->addWidget(m_download);
    row->addWidget(m_speed);
    row->addWidget(m_zoom);
}

void TMainStatusBar::SetAd(const QString& caption, const QString& address)
{
    m_ad->setText(caption);
    m_adAddress = address;
    // Tooltips have no text format setting and guess at rich text, so the address is escaped to
    // show literally. An empty address leaves an empty tooltip, which Qt does not show.
    m_ad->setToolTip(address.isEmpty() ? QString() : Qt::convertFromPlainText(address));
    // The label is made as wide as the caption in its current font plus 2 pixels, so each new
    // caption has to set the width again.
    m_ad->setFixedWidth(m_ad->fontMetrics().horizontalAdvance(caption) + 2);
}

QString TMainStatusBar::AdText() const
{
    return m_ad->text();
}

void TMainStatusBar::SetStatus(const QString& text)
{
    m_status->setText(text);
}

QString TMainStatusBar::Status() const
{
    return m_status->text();
}

void TMainStatusBar::SetZoom(const QString& text)
{
    m_zoom->setText(text);
}

QString TMainStatusBar::Zoom() const
{
    return m_zoom->text();
}
