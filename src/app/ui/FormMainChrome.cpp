/*
 * Keeps the window's look and geometry in step with its state: skin colours, overlay positions,
 * maximise buttons, keyboard focus and dropped links. Qt can call the event handlers before the
 * tabs exist or during closing, so resizeEvent and changeEvent let the base class work first and
 * then stop when m_tabs is missing or m_closing is set.
 */
#include "app/ui/FormMain.h"

#include "app/BrowserStores.h"
#include "app/ui/FrameBrowser2.h"
#include "app/ui/MainOverlays.h"
#include "app/ui/Skins.h"
#include "browser/ui/BrowserTab.h"
#include "browser/ui/PageControl.h"
#include "browser/ui/TabManager.h"
#include "browser/ui/TabStrip.h"
#include "service/ui/PanelUpdate.h"
#include "storage/Config.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>

void TFormMain::ApplySkin(int index, bool store)
{
    // An index outside 0 to kSkinCount - 1 falls back to skin 0, and with store set it is that 0
    // that is saved, not the bad value.
    if (index < 0 || index >= kSkinCount)
        index = 0;
    if (store) {
        m_stores.Config()->SkinIndex = index;
        m_stores.Config()->WriteValue(TConfig::KeySkinIndex, QString::number(index));
    }
    m_skinIndex = index;
    setStyleSheet(SkinStyleSheet(index));
    const SkinTabColors colors = SkinTabColorsOf(index);
    m_frame->PageControl1->Strip()->SetColors(colors.active, colors.inactive, colors.border, colors.text);
    // Starting from the current palette means only the Window and Mid roles change.
    QPalette framePalette = palette();
    framePalette.setColor(QPalette::Window, SkinColor(index));
    framePalette.setColor(QPalette::Mid, colors.border);
    setPalette(framePalette);
}

void TFormMain::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_tabs || m_closing)
        return;
    m_tabs->UpdateTabWidths();
    m_tabs->MarkAllForLayout();
    m_tabs->LayoutTab(m_tabs->CurrentTab());
    m_overlays->bsSkinPanelFullScreen->setGeometry(rect());
    // Centred across, with y kept as it is: a window 1000 wide and a panel 400 wide give x = 300.
    m_overlays->PanelConfirm->move((width() - m_overlays->PanelConfirm->width()) / 2, m_overlays->PanelConfirm->y());
    // The update bar starts at the left edge and is 1024 pixels wide where the window allows.
    m_overlays->PanelUpdate->setGeometry(0, m_overlays->PanelUpdate->y(), qMin(1024, width()), m_overlays->PanelUpdate->height());
}

void TFormMain::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (m_closing || !m_tabs)
        return;
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        TBrowserTab* tab = m_tabs->CurrentTab();
        // Whoever was typing in the address or search box keeps the keyboard.
        if (tab && !tab->IsOptions() && tab->ShownWidget() && !m_frame->EditUrl->hasFocus()
            && !m_frame->EditSearch->hasFocus())
            tab->ShownWidget()->setFocus();
    } else if (event->type() == QEvent::WindowStateChange) {
        m_frame->SetMaximisedButtons(isMaximized() || isFullScreen());
        update();
    }
}

void TFormMain::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TFormMain::dropEvent(QDropEvent* event)
{
    if (m_closing)
        return;
    const QList<QUrl> urls = event->mimeData()->urls();
    QString address;
    // Only the first URL counts, and a local path is cut to 260 characters before it becomes a
    // file URL again. A drop without URLs opens a tab with an empty address.
    if (!urls.isEmpty())
        address = urls.first().isLocalFile() ? QUrl::fromLocalFile(urls.first().toLocalFile().left(260)).toString()
                                             : urls.first().toString();
    m_tabs->OpenInNewTab(address);
    event->acceptProposedAction();
}
