#pragma once

#include <QString>

// One download as a plain value: a row of qb_download, a request from an engine, or a
// progress or completion notice of a worker.
struct TDownloadInfo {
    // Capacities of the record's text fields, in characters.
    static constexpr int kMaxFileNameLength = 260;
    static constexpr int kMaxUrlLength = 1000;

    QString FileName; // full target path; in an engine's request only the suggested name
    QString Url; // the identity of the download
    qint64 Position = 0; // bytes received so far
    qint64 TotalSize = 0; // announced size, 0 or less when none was announced
    quint8 State = 0; // TDownloadState, column "finished"
    QString SpeedText; // progress text of a running download; empty in rows read back
    bool Failed = false; // a worker gave up after its last attempt; not stored in the table

    bool operator==(const TDownloadInfo& other) const
    {
        return FileName == other.FileName && Url == other.Url && Position == other.Position
            && TotalSize == other.TotalSize && State == other.State && SpeedText == other.SpeedText && Failed == other.Failed;
    }
};

enum TDownloadState : quint8 {
    StatePaused = 0,
    StateFinished = 1,
    StateDownloading = 2,
};
