#include "browser/ui/TabView.h"

#include "browser/EngineSchemes.h"

#include <QAction>
#include <QChildEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <atomic>

namespace {

// Walks up from the element that %1 gives to the nearest link with an address and returns
// that address (resolved against the document), or "".
const char* const kNearestLinkScript =
    "(function(){try{"
    "for(var e=%1;e;e=e.parentNode){"
    "var t=(e.nodeName||'').toLowerCase();"
    "if((t=='a'||t=='area')&&e.getAttribute&&e.getAttribute('href')!==null&&typeof e.href=='string')return e.href;"
    "}}catch(err){}return '';})()";

// The element under a point of the view, looked up inside the frames of the page's own origin.
const char* const kElementAtScript =
    "(function(x,y){var d=document,e=d.elementFromPoint(x,y);"
    "while(e&&/^i?frame$/i.test(e.nodeName)){"
    "var c=null;try{c=e.contentDocument;}catch(err){}"
    "if(!c)break;"
    "var r=e.getBoundingClientRect();x-=r.left+e.clientLeft;y-=r.top+e.clientTop;"
    "d=c;e=d.elementFromPoint(x,y);}"
    "return e;})(%1,%2)";

// The focused element, followed into the frames of the page's own origin.
const char* const kFocusedElementScript =
    "(function(){var e=document.activeElement,c;"
    "while(e&&(c=e.contentDocument)&&c.activeElement)e=c.activeElement;"
    "return e;})()";

// The engine's own labels are not the program's: each entry is relabelled when shown.
struct EngineEntry {
    EngineCommand command;
    const char* label;
};

const EngineEntry kEditEntries[] = {
    {EngineCommand::Undo, "撤销(&U)"},
    {EngineCommand::Redo, "重做(&R)"},
    {EngineCommand::Cut, "剪切(&T)"},
    {EngineCommand::Copy, "复制(&C)"},
    {EngineCommand::Paste, "粘贴(&P)"},
    {EngineCommand::SelectAll, "全选(&A)"},
};

const EngineEntry kCopyEntry = {EngineCommand::Copy, "复制(&C)"};
const EngineEntry kCopyImageEntry = {EngineCommand::CopyImage, "复制图片(&Y)"};
const EngineEntry kBackEntry = {EngineCommand::Back, "后退(&B)"};
const EngineEntry kForwardEntry = {EngineCommand::Forward, "前进(&F)"};

} // namespace

bool TabView::ShowsEngineEntry(const ContextMenuData& data, EngineCommand command)
{
    switch (command) {
    case EngineCommand::Undo:
    case EngineCommand::Redo:
    case EngineCommand::Cut:
    case EngineCommand::Paste:
    case EngineCommand::SelectAll:
        return data.isEditable;
    case EngineCommand::Copy:
        return data.isEditable || data.hasSelection;
    case EngineCommand::CopyImage:
        return !data.isEditable && data.isImage && data.canCopyImage;
    case EngineCommand::Back:
    case EngineCommand::Forward:
        // A field's menu is about its text; the page's commands are one click away from it.
        return !data.isEditable;
    }
    return false;
}

QMenu* TabView::CreateStandardContextMenu(QWidget* parent, const ContextMenuData& data)
{
    auto* menu = new QMenu(parent);
    const auto addEngineEntry = [this, menu, &data](const EngineEntry& entry) {
        if (!ShowsEngineEntry(data, entry.command))
            return;
        if (QAction* action = EngineAction(entry.command)) {
            action->setText(QString::fromUtf8(entry.label));
            menu->addAction(action);
        }
    };
    if (data.isEditable) {
        for (const EngineEntry& entry : kEditEntries) {
            addEngineEntry(entry);
            if (entry.command == EngineCommand::Redo)
                menu->addSeparator();
        }
        return menu;
    }
    addEngineEntry(kCopyEntry);
    addEngineEntry(kCopyImageEntry);
    if (!menu->isEmpty())
        menu->addSeparator();
    // Enabled by the engine as its history allows.
    addEngineEntry(kBackEntry);
    addEngineEntry(kForwardEntry);
    menu->addSeparator();
    if (!m_printAction) {
        m_printAction = new QAction(QString::fromUtf8("打印(&P)"), this);
        connect(m_printAction, &QAction::triggered, this, [this] { Printing().Print(Widget()); });
    }
    menu->addAction(m_printAction);
    menu->addAction(ViewSourceAction());
    return menu;
}

QAction* TabView::ViewSourceAction()
{
    if (!m_viewSourceAction)
        m_viewSourceAction = new QAction(QString::fromUtf8("查看网页源代码(&V)"), this);
    return m_viewSourceAction;
}

int TabView::NextBrowserId()
{
    static std::atomic<int> next{1};
    return next++;
}

void TabView::NoteCertificateError()
{
    if (m_certificateFailed)
        return;
    m_certificateFailed = true;
    Q_EMIT CertificateFailedChanged();
}

void TabView::NoteLoadStarted()
{
    // A press before this load belongs to the page that is going away.
    ForgetPressedLink();
    if (m_certificateFailed) {
        m_certificateFailed = false;
        Q_EMIT CertificateFailedChanged();
    }
    if (!m_loading) {
        m_loading = true;
        Q_EMIT LoadingChanged(true);
    }
}

void TabView::NoteLoadFinished(bool ok)
{
    if (m_loading) {
        m_loading = false;
        Q_EMIT LoadingChanged(false);
    }
    Q_EMIT LoadFinished(Url(), ok);
}

void TabView::NoteLinkHovered(const QString& link)
{
    m_hoveredLink = link;
    Q_EMIT StatusTextChanged(link);
}

void TabView::WatchUserInput(QWidget* widget)
{
    if (!widget)
        return;
    widget->installEventFilter(this);
    for (QObject* child : widget->children()) {
        if (child->isWidgetType())
            WatchUserInput(static_cast<QWidget*>(child));
    }
}

void TabView::ForgetPressedLink()
{
    ++m_pressSerial;
    m_pressedLink.clear();
}

void TabView::RunOwnScript(const QString& script, std::function<void(const QVariant& result)> done)
{
    Source().RunScript(script, std::move(done));
}

bool TabView::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded: {
        // The Chromium engine draws into a child widget that it creates (and replaces) later.
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType())
            child->installEventFilter(this);
        break;
    }
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        QWidget* view = Widget();
        if (!view || !watched->isWidgetType() || (mouse->button() != Qt::LeftButton && mouse->button() != Qt::MiddleButton))
            break;
        auto* widget = static_cast<QWidget*>(watched);
        const QPoint pos = widget == view ? mouse->pos()
            : view->isAncestorOf(widget)  ? widget->mapTo(view, mouse->pos())
                                          : view->mapFromGlobal(mouse->globalPos());
        const QPointF point = PagePoint(pos);
        ReadUserLink(QString::fromLatin1(kElementAtScript)
                         .arg(QString::number(point.x(), 'f', 2), QString::number(point.y(), 'f', 2)));
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
            ReadUserLink(QString::fromLatin1(kFocusedElementScript));
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void TabView::ReadUserLink(const QString& element)
{
    ForgetPressedLink();
    const quint64 serial = m_pressSerial;
    // The request goes out before the engine sees the press, so the page answers it before it
    // handles the click that follows.
    QPointer<TabView> self(this);
    RunOwnScript(QString::fromLatin1(kNearestLinkScript).arg(element), [self, serial](const QVariant& result) {
        if (self && self->m_pressSerial == serial)
            self->m_pressedLink = result.toString();
    });
}

bool TabView::HandOverExternalScheme(const QUrl& address)
{
    if (address.scheme().isEmpty() || IsEngineScheme(address.scheme()))
        return false;
    Q_EMIT ExternalSchemeRequested(address);
    return true;
}
