/*
 * Shows the favorites as buttons on a scrolling strip and mirrors each one as an entry in the
 * favorites menu. A tag ties everything together: tags below StoredCount() index the store's list,
 * and higher ones index the built-in array after subtracting that count. A rebuild discards all
 * buttons and entries, reloads the store and creates them anew, stored favorites first, because
 * the built-in tags depend on the stored count. Clicks on either form meet in OpenFavorite, which
 * asks the probe about the active tab and emits the request to open.
 */
#include "favorites/ui/FavoritesBar.h"

#include "common/Paths.h"
#include "common/Text.h"
#include "common/ui/Images.h"
#include "favorites/Favorites.h"
#include "favorites/ui/FavButton.h"
#include "favorites/ui/FavToolBar.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QTextDocument>

namespace {

// The first seven actions of the favorites menu do not belong to the bar; its entries start at
// this index, and RebuildStored removes what follows.
constexpr int kFixedMenuEntries = 7;
constexpr int kMaxCaptionWidth = 50;
constexpr int kCaptionPadding = 30;
constexpr int kIconSize = 18;
constexpr int kRefreshDelayMs = 3000;
// Positions in m_images. A favorite without a usable icon shows the page glyph on its button but
// the globe in the menu.
constexpr int kDefaultGlyph = 0;
constexpr int kDefaultIcon = 1;

// The half coordinates centre the one-pixel pen on pixels, which keeps the straight edges sharp
// under antialiasing.
QPixmap DrawPageGlyph()
{
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath page;
    page.moveTo(3.5, 1.5);
    page.lineTo(11.5, 1.5);
    page.lineTo(15.5, 5.5);
    page.lineTo(15.5, 16.5);
    page.lineTo(3.5, 16.5);
    page.closeSubpath();
    p.fillPath(page, Qt::white);
    p.setPen(QPen(QColor(0x70, 0x80, 0x90), 1));
    p.drawPath(page);
    p.drawLine(QPointF(11.5, 1.5), QPointF(11.5, 5.5));
    p.drawLine(QPointF(11.5, 5.5), QPointF(15.5, 5.5));
    return pixmap;
}

QPixmap DrawGlobeIcon()
{
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0xD8, 0xEA, 0xFB));
    p.setPen(QPen(QColor(0x2F, 0x6F, 0xB5), 1.2));
    const QRectF globe(2, 2, 14, 14);
    p.drawEllipse(globe);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(6, 2, 6, 14));
    p.drawLine(QPointF(2, 9), QPointF(16, 9));
    return pixmap;
}

QString DisplayText(const QString& caption)
{
    // A plain "&" would become a mnemonic.
    QString text = caption;
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

TFavoritesBar::TFavoritesBar(TFavorites& store, const QJsonArray& builtIn, QMenu* favMenu, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_builtIn(builtIn)
    , m_favMenu(favMenu)
{
    setObjectName(QStringLiteral("bsSkinPanelFav"));
    setFixedHeight(32);
    // The order must match kDefaultGlyph and kDefaultIcon.
    m_images = { DrawPageGlyph(), DrawGlobeIcon() };

    m_speedButtonFav = new QToolButton(this);
    m_speedButtonFav->setObjectName(QStringLiteral("SpeedButtonFav"));
    m_speedButtonFav->setText(QStringLiteral("收藏"));
    m_speedButtonFav->setFixedWidth(60);
    m_speedButtonFav->setAutoRaise(true);
    connect(m_speedButtonFav, &QToolButton::clicked, this, &TFavoritesBar::AddRequested);

    m_toolBar = new TFavToolBar(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(m_speedButtonFav);
    layout->addWidget(m_toolBar, 1);

    m_popupMenu = new QMenu(this);
    m_popupMenu->setObjectName(QStringLiteral("bsSkinPopupMenuFav"));
    m_nCut = m_popupMenu->addAction(QStringLiteral("剪切"), this, &TFavoritesBar::NCutClick);
    m_nCopy = m_popupMenu->addAction(QStringLiteral("复制"), this, &TFavoritesBar::NCopyClick);
    m_nDelete = m_popupMenu->addAction(QStringLiteral("删除"), this, &TFavoritesBar::NDeleteClick);
    m_nEdit = m_popupMenu->addAction(QStringLiteral("编辑"), this, &TFavoritesBar::NEditClick);
    m_popupMenu->addSeparator();
    m_nOpenInNewTab = m_popupMenu->addAction(QStringLiteral("在新标签页打开"), this, &TFavoritesBar::NOpenInNewTabClick);
    m_nOpenInNewWindow
        = m_popupMenu->addAction(QStringLiteral("在新窗口打开"), this, &TFavoritesBar::NOpenInNewWindowClick);

    m_timerRefreshFav = new QTimer(this);
    m_timerRefreshFav->setObjectName(QStringLiteral("TimerRefreshFav"));
    m_timerRefreshFav->setSingleShot(true);
    m_timerRefreshFav->setInterval(kRefreshDelayMs);
    connect(m_timerRefreshFav, &QTimer::timeout, this, &TFavoritesBar::RefreshRequested);
}

TFavoritesBar::~TFavoritesBar()
{
    // Override cursors are stacked for the whole application, so one left behind by a drag would
    // outlive the bar.
    if (m_dragging)
        QApplication::restoreOverrideCursor();
}

void TFavoritesBar::SetActiveTabProbe(std::function<TActiveTabState()> probe)
{
    m_activeTab = std::move(probe);
}

// Expects AppendBuiltIn to follow when built-in favorites are wanted, as Rebuild does. A drag in
// progress is ended first, since its button is about to go.
void TFavoritesBar::RebuildStored()
{
    if (m_dragging) {
        m_dragging = false;
        QApplication::restoreOverrideCursor();
    }
    m_toolBar->hide();
    for (QAbstractButton* button : m_toolBar->Buttons()) {
        m_toolBar->Remove(button);
        button->hide();
        // Deletion is deferred so that a rebuild started from a button's own signal does not
        // destroy that button while its handler is running.
        button->deleteLater();
    }
    // Keeps the two default pictures; loaded icons are numbered from 2 again, and CreateFavorite
    // renews each stored image_index.
    m_images.resize(2);
    if (m_favMenu) {
        const QList<QAction*> actions = m_favMenu->actions();
        for (int i = kFixedMenuEntries; i < actions.size(); ++i)
            m_favMenu->removeAction(actions.at(i));
    }
    for (QAction* entry : qAsConst(m_entries))
        entry->deleteLater();
    m_entries.clear();

    m_store.Load();
    // Each favorite is inserted at the front, so going from last to first leaves tag 0 leftmost.
    for (int p = StoredCount() - 1; p >= 0; --p) {
        const TFavInfo& fav = m_store.List().at(p);
        CreateFavorite(fav.fav_name, fav.fav_url, p);
    }
    m_toolBar->show();
}

// Needs the list loaded and the stored buttons in place. These also go in at the front, so they
// end up left of the stored ones: with 3 stored and 2 built-in favorites the row reads by tag 3,
// 4, 0, 1, 2.
void TFavoritesBar::AppendBuiltIn()
{
    const int n = StoredCount();
    for (int j = m_builtIn.size() - 1; j >= 0; --j) {
        const QJsonObject fav = m_builtIn.at(j).toObject();
        CreateFavorite(fav.value(QLatin1String("fav_name")).toString(), fav.value(QLatin1String("fav_url")).toString(),
            n + j);
    }
}

void TFavoritesBar::Rebuild()
{
    RebuildStored();
    AppendBuiltIn();
}

// Restarting the timer merges a burst of icons into one refresh, 3 seconds after the last:
// arrivals at 0, 2 and 4 seconds cause a single refresh at 7.
void TFavoritesBar::IconArrived()
{
    m_timerRefreshFav->stop();
    m_timerRefreshFav->start();
}

void TFavoritesBar::ToggleVisible()
{
    // isHidden reports the bar's own hidden flag, so the toggle also works while the parent window
    // is not shown.
    setVisible(isHidden());
}

// Patches the list, the button and its menu entry in place, without a rebuild or a database write.
// Tags of built-in favorites are refused.
void TFavoritesBar::ApplyEdit(int tag, const QString& newName, const QString& newAddress)
{
    if (tag < 0 || tag >= StoredCount())
        return;
    TFavInfo& fav = m_store.List()[tag];
    fav.fav_name = newName;
    fav.fav_url = newAddress;
    TFavButton* button = ButtonWithTag(tag);
    if (!button)
        return;
    SetCaption(button, newName, newAddress);
    if (QAction* entry = PairedEntry(button))
        entry->setText(button->text());
}

QList<TFavButton*> TFavoritesBar::Buttons() const
{
    QList<TFavButton*> buttons;
    for (QAbstractButton* button : m_toolBar->Buttons()) {
        if (auto* fav = qobject_cast<TFavButton*>(button))
            buttons.append(fav);
    }
    return buttons;
}

// Walks the menu rather than m_entries, so the result follows the order on screen and leaves out
// the fixed actions.
QList<QAction*> TFavoritesBar::MenuEntries() const
{
    QList<QAction*> entries;
    if (!m_favMenu)
        return entries;
    for (QAction* action : m_favMenu->actions()) {
        if (m_entries.contains(action))
            entries.append(action);
    }
    return entries;
}

// Cuts characters from the end until the text fits in 50 pixels; at 10 pixels each, an 8-character
// name keeps 5. A surrogate pair is removed whole, as half of one would not be a valid character.
QString TFavoritesBar::ShortenCaption(const QString& name, const QFontMetrics& metrics)
{
    QString caption = name;
    while (!caption.isEmpty() && metrics.horizontalAdvance(caption) > kMaxCaptionWidth)
        caption.chop(caption.size() >= 2 && caption.at(caption.size() - 1).isLowSurrogate() ? 2 : 1);
    return caption;
}

int TFavoritesBar::StoredCount() const
{
    return m_store.List().size();
}

QString TFavoritesBar::NameOf(int tag) const
{
    const int n = StoredCount();
    if (tag >= 0 && tag < n)
        return m_store.List().at(tag).fav_name;
    // A tag beyond both ranges yields an empty string, because QJsonArray::at returns an undefined
    // value there.
    return m_builtIn.at(tag - n).toObject().value(QLatin1String("fav_name")).toString();
}

QString TFavoritesBar::AddressOf(int tag) const
{
    const int n = StoredCount();
    if (tag >= 0 && tag < n)
        return m_store.List().at(tag).fav_url;
    return m_builtIn.at(tag - n).toObject().value(QLatin1String("fav_url")).toString();
}

// Returns the icon's position in m_images and sets glyph to the button's picture. A missing file
// causes a fetch request and the defaults for now; a later rebuild picks the file up. A file that
// cannot be read as a picture gives the defaults without a request.
int TFavoritesBar::LoadIcon(const QString& address, QPixmap* glyph)
{
    *glyph = m_images.at(kDefaultGlyph);
    if (UserDataDir.isEmpty())
        return kDefaultIcon;
    const QString file = UserDataDir + FaviconFileName(address);
    if (!QFileInfo::exists(file)) {
        Q_EMIT IconFetchRequested(address, file);
        return kDefaultIcon;
    }
    const QPixmap icon = QPixmap::fromImage(MakeThumbnail(file, QString(), kIconSize, false));
    if (icon.isNull())
        return kDefaultIcon;
    m_images.append(icon);
    *glyph = icon;
    return m_images.size() - 1;
}

void TFavoritesBar::CreateFavorite(const QString& name, const QString& address, int tag)
{
    QPixmap glyph;
    const int imageIndex = LoadIcon(address, &glyph);
    if (tag < StoredCount())
        m_store.List()[tag].image_index = imageIndex;

    auto* button = new TFavButton(m_toolBar->Strip());
    // TFavButton::Number skips a prefix of exactly this length, and PairedEntry looks for the same
    // number after "NFavMenu"; both names must change together with that code.
    button->setObjectName(QStringLiteral("bsSkinSpeedButton%1").arg(tag + 1));
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(kIconSize, kIconSize));
    button->setIcon(glyph);
    button->SetTag(tag);
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    SetCaption(button, name, address);
    connect(button, &TFavButton::clicked, this, [this, button] { bsSkinSpeedButtonClick(button); });
    connect(button, &TFavButton::MouseDown, this, [this, button](QMouseEvent* e) { bsSkinSpeedButtonMouseDown(button, e); });
    connect(button, &TFavButton::MouseMove, this, [this, button](QMouseEvent* e) { bsSkinSpeedButtonMouseMove(button, e); });
    connect(button, &TFavButton::MouseUp, this, [this, button](QMouseEvent* e) { bsSkinSpeedButtonMouseUp(button, e); });
    // Only the click of the release that dropped is swallowed, not a later one.
    connect(button, &TFavButton::MouseUpDone, this, [this] { m_dropTarget = nullptr; });
    connect(button, &QWidget::customContextMenuRequested, this, [this, button](const QPoint& pos) {
        PrepareContextMenu(button);
        m_popupMenu->exec(button->mapToGlobal(pos));
    });
    m_toolBar->Insert(0, button);

    auto* entry = new QAction(button->text(), this);
    entry->setObjectName(QStringLiteral("NFavMenu%1").arg(tag + 1));
    entry->setIcon(QIcon(m_images.value(imageIndex)));
    entry->setData(tag);
    connect(entry, &QAction::triggered, this, [this, entry] { OpenFavorite(entry->data().toInt()); });
    m_entries.append(entry);
    // Inserting at the first free position after the fixed entries gives the menu the same order
    // as the strip. With no action there yet, the null makes insertAction append.
    if (m_favMenu)
        m_favMenu->insertAction(m_favMenu->actions().value(kFixedMenuEntries, nullptr), entry);
}

void TFavoritesBar::SetCaption(TFavButton* button, const QString& name, const QString& address)
{
    const QFontMetrics metrics(font());
    const QString caption = ShortenCaption(name, metrics);
    button->setText(DisplayText(caption));
    // Measured on the caption before "&" is doubled, since "&&" is drawn as one character. The
    // button is at most 50 + 30 = 80 pixels wide.
    button->setFixedWidth(metrics.horizontalAdvance(caption) + kCaptionPadding);
    button->SetHint(name + QLatin1Char('\n') + address);
}

TFavButton* TFavoritesBar::ButtonWithTag(int tag) const
{
    for (TFavButton* button : Buttons()) {
        if (button->Tag() == tag)
            return button;
    }
    return nullptr;
}

QAction* TFavoritesBar::PairedEntry(const TFavButton* button) const
{
    const QString name = QStringLiteral("NFavMenu%1").arg(button->Number());
    for (QAction* entry : m_entries) {
        if (entry->objectName() == name)
            return entry;
    }
    return nullptr;
}

void TFavoritesBar::OpenFavorite(int tag)
{
    // After a drop, the release still produces a click; a set m_dropTarget marks that click, which
    // is used up here without opening anything.
    if (m_dropTarget) {
        m_dropTarget = nullptr;
        return;
    }
    if (tag < 0 || tag >= StoredCount() + m_builtIn.size())
        return;
    const QString address = AddressOf(tag);
    // Without a probe the default state has no browser, so the favorite opens in a new tab.
    const TActiveTabState tab = m_activeTab ? m_activeTab() : TActiveTabState {};
    Q_EMIT OpenRequested(address, ChooseFavOpenPlace(tab) == TFavOpenPlace::NewTab);
}

void TFavoritesBar::bsSkinSpeedButtonClick(TFavButton* button)
{
    OpenFavorite(button->Tag());
}
