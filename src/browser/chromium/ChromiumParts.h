/*
 * Declares one class for each capability interface of a tab, all holding a reference to the view
 * that must outlive them. Most keep no other state; find, printing and developer tools remember
 * something between calls. Where the engine offers no such feature, a query method returns false
 * and the matching command is an empty override, so callers should ask before offering the
 * command.
 */
#pragma once

// The capability parts of a Chromium view. Each works on the view's page and does nothing
// once the page has gone with its widget.

#include "browser/ui/TabView.h"

#include <QPointer>

#include <memory>

class ChromiumTabView;
class QPrinter;
class QWebEngineView;

class ChromiumNavigation : public TabNavigation {
public:
    explicit ChromiumNavigation(ChromiumTabView& tab) : m_tab(tab) {}
    void Load(const QString& address) override;
    void Back() override;
    void Forward() override;
    void Reload() override;
    void Stop() override;
    bool CanGoBack() const override;
    bool CanGoForward() const override;

private:
    ChromiumTabView& m_tab;
};

// Chromium's zoom level l means the factor 1.2^l; one step is half a level.
class ChromiumZoom : public TabZoom {
public:
    explicit ChromiumZoom(ChromiumTabView& tab) : m_tab(tab) {}
    bool StepBy(int delta) override;
    void Reset() override;
    double Factor() const override;

private:
    ChromiumTabView& m_tab;
};

// Remembers the last search, because repeating a text with another case rule needs a reset of the
// engine's search first.
class ChromiumFind : public TabFind {
public:
    explicit ChromiumFind(ChromiumTabView& tab) : m_tab(tab) {}
    void Find(const QString& text, bool forward, bool matchCase, std::function<void(bool found)> done) override;
    void StopFind() override;

private:
    ChromiumTabView& m_tab;
    // Empty before the first search and after StopFind(), so that no text given to Find() can
    // match it.
    QString m_lastText;
    bool m_lastMatchCase = false;
};

// Only printing through the system dialog is offered; preview and page setup do nothing.
class ChromiumPrinting : public TabPrinting {
public:
    explicit ChromiumPrinting(ChromiumTabView& tab);
    ~ChromiumPrinting() override;
    bool CanPreview() const override { return false; }
    void Print(QWidget* parent) override;
    void PrintPreview(QWidget*) override {}
    void PageSetup(QWidget*) override {}

private:
    ChromiumTabView& m_tab;
    // The engine prints asynchronously into it, so it lives with the view.
    std::unique_ptr<QPrinter> m_printer;
    // True from the start of a job until the engine's callback; Print() returns at once meanwhile.
    bool m_printing = false;
};

class ChromiumSource : public TabSource {
public:
    explicit ChromiumSource(ChromiumTabView& tab) : m_tab(tab) {}
    void ToHtml(std::function<void(const QString& html)> done) override;
    bool HasEngineSaveDialog() const override { return false; }
    void SaveWithEngineDialog(QWidget*) override {}
    void SelectAll() override;
    void Cut() override;
    void Copy() override;
    void RunScript(const QString& script, std::function<void(const QVariant& result)> done) override;

private:
    ChromiumTabView& m_tab;
};

// Captures what the widget shows, not the parts of the document scrolled out of sight.
class ChromiumSnapshot : public TabSnapshot {
public:
    explicit ChromiumSnapshot(ChromiumTabView& tab) : m_tab(tab) {}
    bool CapturesWholeDocument() const override { return false; }
    void Capture(std::function<void(const QImage& image)> done) override;

private:
    ChromiumTabView& m_tab;
};

class ChromiumDevTools : public TabDevTools {
public:
    explicit ChromiumDevTools(ChromiumTabView& tab) : m_tab(tab) {}
    bool Supported() const override { return true; }
    QWidget* Open(QWidget* parent) override;
    void Close() override;
    bool IsOpen() const override { return !m_toolsView.isNull(); }

private:
    ChromiumTabView& m_tab;
    // Guarded, because the widget given to Open() is its parent and may delete it before Close()
    // is called.
    QPointer<QWebEngineView> m_toolsView;
};
