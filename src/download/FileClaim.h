#pragma once

#include <QString>

#include <functional>

// An exclusive claim on a target path within this process, so that two download workers
// never write one file at the same time (a stopped worker's last write may still be under
// way when its successor opens the file). The claim waits for the holder to let go.
class TFileClaim {
public:
    // Waits until the path is free or keepWaiting gives false; Held() tells which.
    TFileClaim(const QString& path, const std::function<bool()>& keepWaiting);
    ~TFileClaim();
    TFileClaim(const TFileClaim&) = delete;
    TFileClaim& operator=(const TFileClaim&) = delete;

    bool Held() const { return m_held; }

private:
    QString m_key;
    bool m_held = false;
};
