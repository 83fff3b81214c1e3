/*
 * Derives a whole skin from one swatch colour. SkinColor turns an index into that colour, and
 * Shade lightens or darkens it by fixed amounts for the tab strip and for the style sheet, so a
 * skin is changed by editing its single swatch.
 */
#include "app/ui/Skins.h"


namespace {

// The position in this array is the skin index. A missing entry would be a null pointer and give
// an invalid colour.
const char* const kSwatches[kSkinCount] = { "#FBFBFB", "#CECEBD", "#D6DEEF", "#DEC8E8", "#D6EFD6",
                                            "#E7DEDE", "#FFDEC6", "#D6EFEF", "#EFDEDE", "#C3C5AE" };

QString Hex(const QColor& color)
{
    // HexRgb drops alpha and gives the "#rrggbb" form that style sheets accept.
    return color.name(QColor::HexRgb);
}

// Mixes towards white (amount > 0) or black (amount < 0), keeping the hue.
QColor Shade(const QColor& color, double amount)
{
    // Each channel moves the fraction |amount| of its way to the target: with -0.10 a channel of
    // 251 becomes about 226. The amount must stay within -1 to 1, or the channel overshoots the
    // target.
    const QColor target = amount > 0 ? QColor(Qt::white) : QColor(Qt::black);
    const double a = qAbs(amount);
    return QColor::fromRgbF(color.redF() + (target.redF() - color.redF()) * a,
                            color.greenF() + (target.greenF() - color.greenF()) * a,
                            color.blueF() + (target.blueF() - color.blueF()) * a);
}

} // namespace

QColor SkinColor(int index)
{
    // The other functions get their base colour here, so they need no range check of their own.
    if (index < 0 || index >= kSkinCount)
        index = 0;
    return QColor(QString::fromLatin1(kSwatches[index]));
}

SkinTabColors SkinTabColorsOf(int index)
{
    const QColor base = SkinColor(index);
    // The values follow the field order active, inactive, border, text. The border uses the same
    // -0.28 as the style sheet, so the strip's lines match those of the panels.
    return { Shade(base, 0.75), Shade(base, -0.06), Shade(base, -0.28), QColor(0x26, 0x2b, 0x33) };
}

QString SkinStyleSheet(int index)
{
    const QColor base = SkinColor(index);
    const QColor title = Shade(base, -0.10);
    const QColor toolbar = Shade(base, 0.35);
    const QColor favbar = Shade(base, 0.55);
    const QColor border = Shade(base, -0.28);
    // Hover, pressed and highlight get steadily darker (-0.14, -0.24, -0.35), so that a pressed
    // button stands out from a hovered one.
    const QColor hover = Shade(base, -0.14);
    const QColor pressed = Shade(base, -0.24);
    const QColor highlight = Shade(base, -0.35);
    const QColor status = Shade(base, -0.04);
    QString css = QStringLiteral(R"(
#FormMain, #FrameBrowser2 { background: %1; color: #262b33; }
#bsSkinPanelTitle { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %2, stop:1 %1); }
#LabelTitle { color: #262b33; font-weight: bold; }
#bsSkinPanelNavigate { background: %3; border-bottom: 1px solid %4; }
#bsSkinPanelFav { background: %9; border-bottom: 1px solid %4; }
#TabStrip { background: %1; }
#PanelUrl, #PanelSearch { background: white; border: 1px solid %4; border-radius: 4px; }
#EditUrl, #EditSearch { background: transparent; border: none; selection-background-color: %7; }
QToolButton { border: 1px solid transparent; border-radius: 3px; padding: 2px 4px; color: #262b33; background: transparent; }
QToolButton:hover { background: %5; border-color: %4; }
QToolButton:pressed { background: %6; }
QToolButton:disabled { color: #8a9099; }
#bsSkinPanelFav QToolButton { padding: 2px 1px; }
#bsSkinSpeedButtonClose:hover { background: #e04b3c; border-color: #c03a2c; }
QMenuBar { background: transparent; color: #262b33; }
QMenuBar::item { padding: 3px 8px; background: transparent; border-radius: 3px; }
QMenuBar::item:selected { background: %5; }
QMenu { background: white; border: 1px solid %4; padding: 4px 0; color: #262b33; }
QMenu::item { padding: 5px 28px 5px 24px; }
QMenu::item:selected { background: %5; }
QMenu::item:disabled { color: #9aa0a8; }
QMenu::separator { height: 1px; background: %4; margin: 4px 8px; }
#bsSkinPanelBottom { background: %8; border-top: 1px solid %4; }
#bsSkinPanelBottom QLabel { color: #4a525c; }
#PanelConfirm, #PanelUpdate, #bsSkinPanelChangeSkin { background: white; border: 1px solid %4; border-radius: 4px; }
#PanelConfirm QPushButton, #PanelUpdate QPushButton { background: %3; border: 1px solid %4; border-radius: 3px; padding: 3px 16px; }
#PanelConfirm QPushButton:hover, #PanelUpdate QPushButton:hover { background: %5; }
#bsSkinListBoxHistory { background: white; border: 1px solid %4; }
#bsSkinPanelFullScreen { background: black; }
QToolTip { background: #ffffe8; color: #262b33; border: 1px solid %4; }
)");
    // The position in this list is the placeholder number, so the order must match the text above:
    // favbar comes last and is %9, although it is used near the top. A new colour is best added at
    // the end, which leaves the existing numbers valid.
    return css.arg(Hex(base), Hex(title), Hex(toolbar), Hex(border), Hex(hover), Hex(pressed), Hex(highlight), Hex(status),
                   Hex(favbar));
}
