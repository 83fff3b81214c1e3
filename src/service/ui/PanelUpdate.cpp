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
    setFixedSize(1024, 41);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(253, 233, 217));
    setPalette(colours);
    setStyleSheet(QStringLiteral("#PanelUpdate { background-color: rgb(253, 233, 217); }"));

    LabelUpdate = new QLabel(QString::fromUtf8(kDefaultUpdateMessage), this);
    LabelUpdate->setObjectName(QStringLiteral("LabelUpdate"));
    // The message comes from the update server.
    LabelUpdate->setTextFormat(Qt::PlainText);
    LabelUpdate->setGeometry(12, 0, 880, 41);
    LabelUpdate->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);

    bsSkinButtonUpdateYes = new QPushButton(QStringLiteral("是"), this);
    bsSkinButtonUpdateYes->setObjectName(QStringLiteral("bsSkinButtonUpdateYes"));
    bsSkinButtonUpdateYes->setAccessibleName(QStringLiteral("是"));
    bsSkinButtonUpdateYes->setGeometry(902, 8, 54, 25);
    bsSkinButtonUpdateNo = new QPushButton(QStringLiteral("否"), this);
    bsSkinButtonUpdateNo->setObjectName(QStringLiteral("bsSkinButtonUpdateNo"));
    bsSkinButtonUpdateNo->setAccessibleName(QStringLiteral("否"));
    bsSkinButtonUpdateNo->setGeometry(962, 8, 54, 25);
    connect(bsSkinButtonUpdateYes, &QPushButton::clicked, this, &TPanelUpdate::bsSkinButtonUpdateYesClick);
    connect(bsSkinButtonUpdateNo, &QPushButton::clicked, this, &TPanelUpdate::bsSkinButtonUpdateNoClick);

    hide();
}

void TPanelUpdate::StartCheck(const QString& updateRoot, const QString& exeName)
{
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
