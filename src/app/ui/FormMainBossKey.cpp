/*
 * Binds the configured key to hiding the window, or to showing, raising and activating it when it
 * is hidden.
 */
#include "app/ui/FormMain.h"

#include "app/BrowserStores.h"
#include "app/ui/BossKey.h"
#include "storage/Config.h"

void TFormMain::RegisterBossKey()
{
    if (!m_bossKey) {
        m_bossKey = std::make_unique<TBossKey>([this] {
            if (m_closing)
                return;
            if (isVisible()) {
                hide();
            } else {
                show();
                raise();
                activateWindow();
            }
        });
    }
    // Dropping the old registration first lets a repeat call pick up a changed key or a
    // switched-off setting.
    m_bossKey->Unregister();
    if (m_stores.Config()->BossKeyEnabled)
        m_bossKey->Register(m_stores.Config()->BossKey);
}
