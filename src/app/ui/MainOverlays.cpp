/*
 * Creates the floating panels as hidden children of the main window and turns clicks on them into
 * signals or a plain hide. The constructor builds the questions, the suggestion list and the
 * full-screen panel first, then the skin chooser. The window owns the widgets, and the pointers
 * published here stay valid only as long as it does. A choice hides its panel before the signal
 * goes out, so a slot finds the panel already gone.
 */
#include "app/ui/MainOverlays.h"

#include "app/ui/ClickLabel.h"
#include "app/ui/Skins.h"
#include "service/ui/PanelUpdate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Makes a one-row question panel with a yes and a no button and returns it hidden. The buttons are
// handed back through yes and no, which are written without a check and so must not be null. The
// panel owns both buttons; connecting them is left to the caller.
QWidget* Prompt(QWidget* parent, const char* name, const QString& text, QPushButton** yes, const char* yesName,
                QPushButton** no, const char* noName)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    // Lets a style sheet paint the background of this plain widget.
    panel->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(14, 8, 10, 8);
    row->setSpacing(10);
    row->addWidget(new QLabel(text, panel));
    *yes = new QPushButton(QStringLiteral("是"), panel);
    (*yes)->setObjectName(QString::fromLatin1(yesName));
    *no = new QPushButton(QStringLiteral("否"), panel);
    (*no)->setObjectName(QString::fromLatin1(noName));
    row->addWidget(*yes);
    row->addWidget(*no);
    // The panel is in no layout of the window, so it takes its size from its own content, once the
    // row is complete.
    panel->adjustSize();
    panel->hide();
    return panel;
}

} // namespace

TMainOverlays::TMainOverlays(QWidget* window)
    : QObject(window)
{
    BuildPrompts(window);
    BuildSkinChooser(window);
}

void TMainOverlays::BuildPrompts(QWidget* window)
{
    // Fills both button members as well, so it has to run before the connections below use them.
    PanelConfirm = Prompt(window, "PanelConfirm", QStringLiteral("是否恢复上次访问记录？"), &bsSkinButtonYes, "bsSkinButtonYes",
                          &bsSkinButtonNo, "bsSkinButtonNo");
    PanelUpdate = new TPanelUpdate(window);
    connect(bsSkinButtonYes, &QPushButton::clicked, this, [this] {
        // Hidden first: the restore lets pending input through, and a second click must
        // not restore the pages again.
        PanelConfirm->hide();
        Q_EMIT RestoreRequested();
    });
    // A "no" only hides the panel; no signal tells the window about it.
    connect(bsSkinButtonNo, &QPushButton::clicked, PanelConfirm, &QWidget::hide);

    bsSkinListBoxHistory = new QListWidget(window);
    bsSkinListBoxHistory->setObjectName(QStringLiteral("bsSkinListBoxHistory"));
    // Items are put in sorted position as they are added, so a row number says nothing about the
    // order of insertion.
    bsSkinListBoxHistory->setSortingEnabled(true);
    bsSkinListBoxHistory->hide();

    bsSkinPanelFullScreen = new QWidget(window);
    bsSkinPanelFullScreen->setObjectName(QStringLiteral("bsSkinPanelFullScreen"));
    bsSkinPanelFullScreen->setAttribute(Qt::WA_StyledBackground);
    // The layout starts empty and without margins: whatever is added to it later fills the panel
    // to its edges.
    auto* full = new QVBoxLayout(bsSkinPanelFullScreen);
    full->setContentsMargins(0, 0, 0, 0);
    bsSkinPanelFullScreen->hide();
}

void TMainOverlays::BuildSkinChooser(QWidget* window)
{
    bsSkinPanelChangeSkin = new QWidget(window);
    bsSkinPanelChangeSkin->setObjectName(QStringLiteral("bsSkinPanelChangeSkin"));
    bsSkinPanelChangeSkin->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(bsSkinPanelChangeSkin);
    column->setContentsMargins(10, 6, 6, 10);
    column->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("更换皮肤"), bsSkinPanelChangeSkin));
    head->addStretch(1);
    bsSkinSpeedButtonSkinClose = new QToolButton(bsSkinPanelChangeSkin);
    bsSkinSpeedButtonSkinClose->setObjectName(QStringLiteral("bsSkinSpeedButtonSkinClose"));
    bsSkinSpeedButtonSkinClose->setText(QStringLiteral("×"));
    bsSkinSpeedButtonSkinClose->setAutoRaise(true);
    connect(bsSkinSpeedButtonSkinClose, &QToolButton::clicked, bsSkinPanelChangeSkin, &QWidget::hide);
    head->addWidget(bsSkinSpeedButtonSkinClose);
    column->addLayout(head);

    auto* grid = new QGridLayout;
    grid->setSpacing(6);
    for (int i = 0; i < kSkinCount; ++i) {
        auto* swatch = new TClickLabel(bsSkinPanelChangeSkin);
        // Names count from 1 and tags from 0: the first swatch is Shape1 with tag 0. SkinChosen
        // carries the number counted from 0.
        swatch->setObjectName(QStringLiteral("Shape%1").arg(i + 1));
        swatch->setProperty("tag", i);
        swatch->setFixedSize(40, 28);
        swatch->setCursor(Qt::PointingHandCursor);
        swatch->setStyleSheet(QStringLiteral("background: %1; border: 1px solid #9aa0a8; border-radius: 3px;")
                                  .arg(SkinColor(i).name()));
        // Each swatch captures its own i by value, so the signal reports the right skin after the
        // loop has ended.
        connect(swatch, &TClickLabel::Pressed, this, [this, i] {
            bsSkinPanelChangeSkin->hide();
            Q_EMIT SkinChosen(i);
        });
        // Five swatches to a row: i = 7 lands in row 1, column 2.
        grid->addWidget(swatch, i / 5, i % 5);
    }
    column->addLayout(grid);
    // Measured only after the grid is in, or the panel would be sized for its heading alone.
    bsSkinPanelChangeSkin->adjustSize();
    bsSkinPanelChangeSkin->hide();
}
