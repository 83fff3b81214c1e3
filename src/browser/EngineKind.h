#pragma once

#include <QtGlobal>

// The two engines a tab can show. The numbers are the stored ones (tab records, the session
// and qb_domain_kernel), so they never change.
enum class EngineKind : quint8 { Chromium = 0, Ie = 1 };

inline int StoredEngine(EngineKind engine) { return static_cast<int>(engine); }
// Anything but the second engine's number reads as the first engine.
inline EngineKind EngineFromStored(int stored) { return stored == 1 ? EngineKind::Ie : EngineKind::Chromium; }
inline EngineKind OtherEngine(EngineKind engine)
{
    return engine == EngineKind::Ie ? EngineKind::Chromium : EngineKind::Ie;
}
