#pragma once

#include <QString>

class TDb;

// The fourteen user settings, rows of qb_config. Load reads them once into the public
// fields; a writer sets the field and calls WriteValue for its key, always both.
class TConfig {
public:
    enum Key {
        KeySkinIndex = 1,
        KeyStartupMode = 2,
        KeyHomePage = 3,
        KeyFilterPopups = 4,
        KeyBossKeyEnabled = 5,
        KeyBossKey = 6,
        KeyDownloadFolderMode = 7,
        KeyDownloadFolder = 8,
        KeyPlaySoundOnFinish = 9,
        KeyConfirmDownloadDelete = 10,
        KeyDisableHotKeys = 11,
        KeyLastDownloadFolder = 12,
        KeyDefaultBrowserCheck = 13,
        KeyClearOnExit = 14,
    };

    explicit TConfig(TDb& db);

    void Load();
    QString ReadValue(int key);
    bool WriteValue(int key, const QString& value);

    // The three read rules.
    static bool ParseSwitch(const QString& stored);
    static int ParseNumber(const QString& stored);

    int SkinIndex = 0;
    quint8 StartupMode = 0;
    QString HomePage;
    bool FilterPopups = false;
    bool BossKeyEnabled = false;
    quint16 BossKey = 0;
    quint8 DownloadFolderMode = 0;
    QString DownloadFolder;
    bool PlaySoundOnFinish = false;
    bool ConfirmDownloadDelete = false;
    bool DisableHotKeys = false;
    QString LastDownloadFolder;
    bool DefaultBrowserCheck = false;
    bool ClearOnExit = false;

private:
    TDb& m_db;
};
