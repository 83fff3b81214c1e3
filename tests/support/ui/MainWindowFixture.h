#pragma once

// The main window end to end, in process: real engines over a temporary program folder that
// holds a copy of the delivered database and of res/, the service site on a local server,
// the desktop's download folder inside the scratch folder.

#include "app/ui/FormMain.h"
#include "support/ScopedEnv.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

class TTabManager;

void Pump(int ms);

class MainWindowFixture : public ::testing::Test {
protected:
    // The program folder and the shared folders; the service site's pages at serviceRoot
    // (with a trailing "/"). Call from SetUp.
    void PrepareAppDir(const QString& serviceRoot);
    // Frees the window and waits until every engine view has gone.
    void TearDown() override;

    // Written to the window's database before Start.
    void Setting(int key, const QString& value);
    // The window shown, with expectedTabs tabs all loaded.
    TFormMain* Start(std::optional<QString> argument, int expectedTabs);

    TTabManager& Tabs() const;
    bool AllLoaded() const;
    QString ProgramDir() const { return m_appDir.path() + "/"; }
    QString DbPath() const { return m_dbPath; }

    QTemporaryDir m_appDir;
    QString m_dbPath;
    std::unique_ptr<ScopedEnv> m_serviceRoot;
    std::unique_ptr<ScopedEnv> m_configHome;
    QPointer<TFormMain> m_form;
};
