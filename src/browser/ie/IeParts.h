#pragma once

// The capability parts of an IE view. WebKit answers at once, so every callback is called
// before the call returns. Each part does nothing once the page has gone with its widget.

#include "browser/ui/TabView.h"

#include <memory>

class IeTabView;
class QPrinter;

class IeNavigation : public TabNavigation {
public:
    explicit IeNavigation(IeTabView& tab) : m_tab(tab) {}
    void Load(const QString& address) override;
    void Back() override;
    void Forward() override;
    void Reload() override;
    void Stop() override;
    bool CanGoBack() const override;
    bool CanGoForward() const override;

private:
    IeTabView& m_tab;
};

// The zoom is the document body's style zoom, 0.1 per step.
class IeZoom : public TabZoom {
public:
    explicit IeZoom(IeTabView& tab) : m_tab(tab) {}
    bool StepBy(int delta) override;
    void Reset() override;
    double Factor() const override;

private:
    IeTabView& m_tab;
};

class IeFind : public TabFind {
public:
    explicit IeFind(IeTabView& tab) : m_tab(tab) {}
    void Find(const QString& text, bool forward, bool matchCase, std::function<void(bool found)> done) override;
    void StopFind() override;

private:
    IeTabView& m_tab;
};

class IePrinting : public TabPrinting {
public:
    explicit IePrinting(IeTabView& tab);
    ~IePrinting() override;
    bool CanPreview() const override { return true; }
    void Print(QWidget* parent) override;
    void PrintPreview(QWidget* parent) override;
    void PageSetup(QWidget* parent) override;

private:
    QPrinter& Printer();

    IeTabView& m_tab;
    // Page setup is remembered per view, as the control did.
    std::unique_ptr<QPrinter> m_printer;
};

class IeSource : public TabSource {
public:
    explicit IeSource(IeTabView& tab) : m_tab(tab) {}
    void ToHtml(std::function<void(const QString& html)> done) override;
    bool HasEngineSaveDialog() const override { return true; }
    void SaveWithEngineDialog(QWidget* parent) override;
    void SelectAll() override;
    void Cut() override;
    void Copy() override;
    void RunScript(const QString& script, std::function<void(const QVariant& result)> done) override;

private:
    IeTabView& m_tab;
};

class IeSnapshot : public TabSnapshot {
public:
    explicit IeSnapshot(IeTabView& tab) : m_tab(tab) {}
    bool CapturesWholeDocument() const override { return true; }
    void Capture(std::function<void(const QImage& image)> done) override;

private:
    IeTabView& m_tab;
};

// The IE engine has no developer tools.
class IeDevTools : public TabDevTools {
public:
    bool Supported() const override { return false; }
    QWidget* Open(QWidget*) override { return nullptr; }
    void Close() override {}
    bool IsOpen() const override { return false; }
};
