#pragma once

// The one view of a tab's page that the window, the tab strip and the commands see. Each
// engine supplies an adapter (src/browser/chromium, src/browser/ie); nothing outside the
// adapters names an engine class. Every result that an engine may deliver later (page
// source, find results, snapshots, script results) comes back through a callback; an
// engine that has it at once simply calls back at once.

#include "browser/EngineKind.h"

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>

class QAction;
class QAuthenticator;
class QImage;
class QMenu;
class QWidget;


// What was under the pointer when a page asked for its context menu.
struct ContextMenuData {
    bool isImage = false;
    QUrl imageUrl; // the image's source address
    bool isLink = false;
    QUrl linkUrl;
    // A field the user can type into: a text box, a text area or editable content.
    bool isEditable = false;
    // The page has selected text.
    bool hasSelection = false;
    // The engine can put the image itself (not its address) on the clipboard.
    bool canCopyImage = false;
};
Q_DECLARE_METATYPE(ContextMenuData)

// What the engine knows when a page opens a new window.
struct PopupRequest {
    // The link the user acted on: the link under the last mouse press or Enter key in the
    // view, else the hovered link; the IE engine asks the document's active element first.
    // Empty when the window was opened by script alone.
    QString userLink;
    // The requesting view is itself a pop-up.
    bool openerIsPopup = false;
    // Engine identifier of the opener (TabView::BrowserId).
    int openerId = 0;
};

enum class ScriptDialogKind { Alert, Confirm, Prompt };

// The engine's own commands that the page's context menu shows.
enum class EngineCommand { Back, Forward, Undo, Redo, Cut, Copy, Paste, SelectAll, CopyImage };

// Back, forward, reload, stop and loading addresses.
class TabNavigation {
public:
    virtual ~TabNavigation() = default;
    virtual void Load(const QString& address) = 0;
    virtual void Back() = 0;
    virtual void Forward() = 0;
    virtual void Reload() = 0;
    virtual void Stop() = 0;
    virtual bool CanGoBack() const = 0;
    virtual bool CanGoForward() const = 0;
};

// Engines apply a raw change; the steps, the -4 floor and the labels live in one place
// above them (browser/Zoom.h).
class TabZoom {
public:
    virtual ~TabZoom() = default;
    // Zoom steps in or out: Chromium moves its zoom level by 0.5 a step, IE the body's style
    // zoom by 0.1. A change the engine cannot show (beyond its smallest or largest zoom) is
    // refused: false, and nothing changes, so that the step counted above stops where the
    // page stops.
    virtual bool StepBy(int delta) = 0;
    virtual void Reset() = 0;
    // The engine's real factor (1.0 = 100 %), for tests and labels of the engine's own.
    virtual double Factor() const = 0;
};

class TabFind {
public:
    virtual ~TabFind() = default;
    virtual void Find(const QString& text, bool forward, bool matchCase, std::function<void(bool found)> done = {}) = 0;
    virtual void StopFind() = 0;
};

class TabPrinting {
public:
    virtual ~TabPrinting() = default;
    // Print preview and page setup exist only where the engine offers them.
    virtual bool CanPreview() const = 0;
    virtual void Print(QWidget* parent) = 0;
    virtual void PrintPreview(QWidget* parent) = 0;
    virtual void PageSetup(QWidget* parent) = 0;
};

// Page source, the engine's own save dialog, and editing commands on the main frame.
class TabSource {
public:
    virtual ~TabSource() = default;
    virtual void ToHtml(std::function<void(const QString& html)> done) = 0;
    // True where the engine saves the page through its own dialog (IE); the window then
    // calls SaveWithEngineDialog instead of writing the source itself.
    virtual bool HasEngineSaveDialog() const = 0;
    virtual void SaveWithEngineDialog(QWidget* parent) = 0;
    virtual void SelectAll() = 0;
    virtual void Cut() = 0;
    virtual void Copy() = 0;
    virtual void RunScript(const QString& script, std::function<void(const QVariant& result)> done = {}) = 0;
};

class TabSnapshot {
public:
    virtual ~TabSnapshot() = default;
    // The whole document where the engine can draw it (IE), else the visible view.
    virtual bool CapturesWholeDocument() const = 0;
    virtual void Capture(std::function<void(const QImage& image)> done) = 0;
};

class TabDevTools {
public:
    virtual ~TabDevTools() = default;
    virtual bool Supported() const = 0;
    // The tools view, created in parent and owned by it; nullptr where not supported.
    virtual QWidget* Open(QWidget* parent) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
};

class TabView : public QObject {
    Q_OBJECT
public:
    using PopupHandler = std::function<TabView*(const PopupRequest& request)>;
    using ScriptDialogHandler = std::function<bool(ScriptDialogKind kind, const QString& message)>;

    // The widget is destroyed with the view. Never destroy a view from inside one of its own
    // signals (CloseRequested in particular): use deleteLater.
    ~TabView() override = default;

    virtual EngineKind Engine() const = 0;
    // The widget to place in the tab's page; owned by the TabView.
    virtual QWidget* Widget() = 0;
    // Engine identifier of this view's browser, unique in the process.
    virtual int BrowserId() const = 0;
    // Created by the engine for a page's window.open or target link.
    virtual bool IsPopup() const = 0;

    virtual QString Url() const = 0;
    virtual QString Title() const = 0;
    // The page's own site icon as the engine found it; null while it has none.
    virtual QIcon Icon() const = 0;
    bool IsLoading() const { return m_loading; }

    virtual TabNavigation& Navigation() = 0;
    virtual TabZoom& Zoom() = 0;
    virtual TabFind& Find() = 0;
    virtual TabPrinting& Printing() = 0;
    virtual TabSource& Source() = 0;
    virtual TabSnapshot& Snapshot() = 0;
    virtual TabDevTools& DevTools() = 0;

    // The engine's context menu for what was under the pointer; the caller appends its own
    // entries and owns it. In an editable field it holds the engine's editing entries
    // "撤销(&U)", "重做(&R)", a separator, "剪切(&T)", "复制(&C)", "粘贴(&P)", "全选(&A)".
    // Elsewhere it starts with "复制(&C)" when text is selected and "复制图片(&Y)" on an
    // image (then a separator), followed by back, forward, a separator, print and view
    // source, labelled "后退(&B)", "前进(&F)", "打印(&P)" and "查看网页源代码(&V)". Print
    // prints this view.
    QMenu* CreateStandardContextMenu(QWidget* parent, const ContextMenuData& data = {});
    // Whether that menu carries the engine's entry for the command, so that a caller adding
    // entries of its own does not repeat it.
    static bool ShowsEngineEntry(const ContextMenuData& data, EngineCommand command);
    // The view-source entry of that menu, one per view. Nothing is connected to it: the
    // caller takes it over (the engine's own command would open a window by itself).
    QAction* ViewSourceAction();

    // Called when the page opens a new window. The handler returns the view, created with
    // CreateTabView in the page that will hold it, in which the engine opens the window,
    // or nullptr to refuse it.
    void SetPopupHandler(PopupHandler handler) { m_popupHandler = std::move(handler); }
    // Alert, confirm and prompt; the handler returns whether the user accepted.
    void SetScriptDialogHandler(ScriptDialogHandler handler) { m_scriptDialogHandler = std::move(handler); }
    // While the handler runs: the origin of the frame that raised the dialog (a frame of
    // another site inside the page has its own); empty when the engine does not tell.
    QUrl ScriptDialogOrigin() const { return m_scriptDialogOrigin; }

Q_SIGNALS:
    void UrlChanged(const QString& address);
    void TitleChanged(const QString& title);
    // The engine found the page's site icon, or dropped it for a new page (a null icon).
    void IconChanged(const QIcon& icon);
    void LoadingChanged(bool loading);
    // Fired once per finished main-frame load (the IE engine's document complete).
    void LoadFinished(const QString& address, bool ok);
    void StatusTextChanged(const QString& text);
    void ContextMenuRequested(const QPoint& globalPos, const ContextMenuData& data);
    // The engine's download was cancelled; the program downloads the file itself. totalBytes
    // is -1 when the server did not say.
    void DownloadRequested(const QString& address, const QString& suggestedName, qint64 totalBytes);
    // The page asked to close its window (window.close()).
    void CloseRequested();
    // Connected directly: the receiver fills the authenticator at once or leaves it empty,
    // which cancels the request.
    void AuthenticationRequired(const QUrl& address, const QString& realm, QAuthenticator* authenticator);
    void FocusRequested();
    // A link to a scheme no engine shows; the engine did not follow it. The window asks the
    // user before handing it to a desktop program.
    void ExternalSchemeRequested(const QUrl& address);
    void CertificateFailedChanged();

public:
    // For the engines' navigation checks: true, and ExternalSchemeRequested sent, when the
    // address belongs to a desktop program rather than to an engine.
    bool HandOverExternalScheme(const QUrl& address);
    // The link under the pointer now, empty when none: the user is acting on the page.
    QString LinkUnderPointer() const { return m_hoveredLink; }
    // The engine could not trust the certificate of the page being loaded or shown; reset
    // when the next load starts. Only a page without one may show the secure badge.
    bool CertificateFailed() const { return m_certificateFailed; }
    void NoteCertificateError();

protected:
    // The engine's own action for the command, which the menu relabels; nullptr once the
    // page has gone with its widget.
    virtual QAction* EngineAction(EngineCommand command) = 0;

    // Loading and hovered-link bookkeeping shared by both engines: the engines report raw
    // load starts, finishes and hovers; the signals come from here, once per change.
    void NoteLoadStarted();
    void NoteLoadFinished(bool ok);
    void NoteLinkHovered(const QString& link);
    void ClearHoveredLink() { m_hoveredLink.clear(); }
    QString HoveredLink() const { return m_hoveredLink; }

    // The hover report comes late or not at all for a quick click, so every mouse press (left
    // or middle) and Enter key on the engine's widget, or on the widgets it adds inside it,
    // reads the link under the pointer (or the focused link) from the page itself.
    void WatchUserInput(QWidget* widget);
    // The link of the last press or Enter, else the hovered link.
    QString UserLink() const { return m_pressedLink.isEmpty() ? m_hoveredLink : m_pressedLink; }
    // Forgets the link of the last press: it was used by a pop-up, or the page changed. A
    // reading still on its way is dropped as well.
    void ForgetPressedLink();
    // A point of the engine's widget in the page's CSS pixels.
    virtual QPointF PagePoint(const QPoint& widgetPos) const { return widgetPos; }
    // Runs a script of the view's own; the result may come later.
    virtual void RunOwnScript(const QString& script, std::function<void(const QVariant& result)> done);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A browser identifier unique among the views of both engines in this process.
    static int NextBrowserId();
    TabView* RequestPopup(const PopupRequest& request) { return m_popupHandler ? m_popupHandler(request) : nullptr; }
    bool RequestScriptDialog(ScriptDialogKind kind, const QString& message, const QUrl& origin = QUrl())
    {
        m_scriptDialogOrigin = origin;
        return m_scriptDialogHandler ? m_scriptDialogHandler(kind, message) : kind != ScriptDialogKind::Confirm;
    }

private:
    void ReadUserLink(const QString& expression);

    bool m_loading = false;
    bool m_certificateFailed = false;
    // The link under the pointer: a new window opened while it is set counts as the user's.
    QString m_hoveredLink;
    // The link read on the last press or Enter; the serial tells a current reading from a
    // stale one.
    QString m_pressedLink;
    quint64 m_pressSerial = 0;
    PopupHandler m_popupHandler;
    ScriptDialogHandler m_scriptDialogHandler;
    QUrl m_scriptDialogOrigin;
    QAction* m_printAction = nullptr;
    QAction* m_viewSourceAction = nullptr;
};

struct TabViewOptions {
    // The engine created this view for a page's new window.
    bool popup = false;
    int openerId = 0;
};

// Creates a view of the given engine inside parent. A pop-up's view must be new, not yet
// loaded. The Chromium profile (cache folder, Accept-Language, downloads) is set up on first
// use unless the program called ConfigureEngineProfile (browser/ui/EngineRuntime.h);
// the "local" scheme needs InitEngineRuntime before QApplication.
std::unique_ptr<TabView> CreateTabView(EngineKind engine, QWidget* parent, const TabViewOptions& options = {});
