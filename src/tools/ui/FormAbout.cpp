/*
 * Shows a small fixed-size dialog with the product's logo, name and version, a link to the service
 * root and an OK button. It opens no page itself: the link emits OpenInNewTab and closes the
 * dialog, while OK only closes it.
 */
#include "tools/ui/FormAbout.h"

#include "common/Endpoints.h"
#include "common/Product.h"

#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

// Qt::CustomizeWindowHint switches off the default title bar buttons, and no close button is asked
// for. The dialog is left through OK, the link or Escape.
TFormAbout::TFormAbout(const QPixmap& logo, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    const QString product = QString::fromUtf8(ProductDisplayName);
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("关于") + product);
    setFixedSize(318, 161);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 14, 16, 12);
    grid->setHorizontalSpacing(14);

    ImageLogo = new QLabel(this);
    ImageLogo->setObjectName(QStringLiteral("ImageLogo"));
    ImageLogo->setFixedSize(48, 48);
    // Stretches a picture of any size to the 48 by 48 label without keeping its proportions, so
    // the logo should be square.
    ImageLogo->setScaledContents(true);
    ImageLogo->setAccessibleName(QStringLiteral("标志"));
    if (!logo.isNull())
        ImageLogo->setPixmap(logo);
    // Spans rows 0 to 2, beside the title, version and link.
    grid->addWidget(ImageLogo, 0, 0, 3, 1, Qt::AlignTop);

    // Makes a label owned by the dialog, with its text as accessible name too. Plain text format
    // shows any markup characters literally.
    const auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setTextFormat(Qt::PlainText);
        l->setText(text);
        l->setAccessibleName(text);
        return l;
    };
    bsSkinLabelTitle = label("bsSkinLabelTitle", product);
    QFont titleFont = bsSkinLabelTitle->font();
    titleFont.setBold(true);
    // Scaled from the inherited font, so the title follows the user's settings: 9 points become
    // 11.7.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    bsSkinLabelTitle->setFont(titleFont);
    bsSkinLabelVersion = label("bsSkinLabelVersion", QStringLiteral("版本号 V%1").arg(QString::fromUtf8(ProductVersion)));
    grid->addWidget(bsSkinLabelTitle, 0, 1);
    grid->addWidget(bsSkinLabelVersion, 1, 1);

    // A flat button keeps the link reachable from the keyboard and never renders markup.
    bsSkinLinkLabel = new QPushButton(ServiceRoot(), this);
    bsSkinLinkLabel->setObjectName(QStringLiteral("bsSkinLinkLabel"));
    bsSkinLinkLabel->setFlat(true);
    bsSkinLinkLabel->setCursor(Qt::PointingHandCursor);
    // Without this, Enter on the focused link would press it instead of the default button, OK.
    bsSkinLinkLabel->setAutoDefault(false);
    bsSkinLinkLabel->setStyleSheet(QStringLiteral("QPushButton { color: #0645ad; text-decoration: underline; text-align: left; border: none; }"));
    bsSkinLinkLabel->setAccessibleName(QStringLiteral("官网 ") + ServiceRoot());
    grid->addWidget(bsSkinLinkLabel, 2, 1);
    connect(bsSkinLinkLabel, &QPushButton::clicked, this, &TFormAbout::bsSkinLinkLabelClick);

    LabelCompany = label("LabelCompany", QStringLiteral("Norvessa"));
    // Shares row 3 with the OK button: the label spans both columns and the button sits at the
    // right of the second, so a long text here would run under it.
    grid->addWidget(LabelCompany, 3, 0, 1, 2);

    bsSkinButtonOK = new QPushButton(QStringLiteral("确定"), this);
    bsSkinButtonOK->setObjectName(QStringLiteral("bsSkinButtonOK"));
    bsSkinButtonOK->setAccessibleName(QStringLiteral("确定"));
    bsSkinButtonOK->setDefault(true);
    grid->addWidget(bsSkinButtonOK, 3, 1, Qt::AlignRight);
    connect(bsSkinButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    bsSkinButtonOK->setFocus();
}

void TFormAbout::bsSkinLinkLabelClick()
{
    // The request goes out before accept(), so directly connected receivers run while the dialog
    // is still open.
    Q_EMIT OpenInNewTab(ServiceRoot(), 0);
    accept();
}
