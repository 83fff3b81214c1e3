/*
 * Moves the settings between memory and qb_config, one text value per key. Load passes each stored
 * text through a parse rule or takes it as it is. ReadValue gives an empty string for a missing
 * row, a NULL or a failed query, which then ends as false, 0 or empty text.
 */
#include "storage/Config.h"

#include "storage/Db.h"

TConfig::TConfig(TDb& db)
    : m_db(db)
{
}

bool TConfig::ParseSwitch(const QString& stored)
{
    return stored.trimmed() == QLatin1String("1");
}

// Text that is no number, or does not fit an int, gives 0: "12" becomes 12, while "abc" and
// "3000000000" become 0.
int TConfig::ParseNumber(const QString& stored)
{
    bool ok = false;
    const int value = stored.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

void TConfig::Load()
{
    SkinIndex = ParseNumber(ReadValue(KeySkinIndex));
    StartupMode = static_cast<quint8>(ParseNumber(ReadValue(KeyStartupMode)));
    HomePage = ReadValue(KeyHomePage);
    FilterPopups = ParseSwitch(ReadValue(KeyFilterPopups));
    BossKeyEnabled = ParseSwitch(ReadValue(KeyBossKeyEnabled));
    BossKey = static_cast<quint16>(ParseNumber(ReadValue(KeyBossKey)));
    DownloadFolderMode = static_cast<quint8>(ParseNumber(ReadValue(KeyDownloadFolderMode)));
    DownloadFolder = ReadValue(KeyDownloadFolder);
    PlaySoundOnFinish = ParseSwitch(ReadValue(KeyPlaySoundOnFinish));
    ConfirmDownloadDelete = ParseSwitch(ReadValue(KeyConfirmDownloadDelete));
    DisableHotKeys = ParseSwitch(ReadValue(KeyDisableHotKeys));
    LastDownloadFolder = ReadValue(KeyLastDownloadFolder);
    DefaultBrowserCheck = ParseSwitch(ReadValue(KeyDefaultBrowserCheck));
    ClearOnExit = ParseSwitch(ReadValue(KeyClearOnExit));
}

QString TConfig::ReadValue(int key)
{
    const auto result = m_db.Query(QStringLiteral("SELECT cfg_value FROM qb_config WHERE cfg_key = ?"), { key });
    if (!result || result->RowCount() == 0)
        return QString();
    return result->Text(QStringLiteral("cfg_value")).trimmed();
}

bool TConfig::WriteValue(int key, const QString& value)
{
    // The row is looked up first to choose between UPDATE and INSERT. A failed lookup must not
    // pass for a missing row, so it ends here.
    const auto result = m_db.Query(QStringLiteral("SELECT cfg_value FROM qb_config WHERE cfg_key = ?"), { key });
    if (!result)
        return false;
    if (result->RowCount() > 0)
        return m_db.Execute(QStringLiteral("UPDATE qb_config SET cfg_value = ? WHERE cfg_key = ?"), { value, key });
    return m_db.Execute(QStringLiteral("INSERT INTO qb_config (cfg_key, cfg_value) VALUES (?, ?)"), { key, value });
}
