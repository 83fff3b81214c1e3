/*
 * Empty bodies: the calls return at once and ignore their arguments.
 */
#include "common/Compat.h"

void SetIeEmulation(const QString&)
{
}

void CloseScriptErrorWindows()
{
}

void ClearUrlCache(const QString&, bool, const std::atomic<bool>*)
{
}
