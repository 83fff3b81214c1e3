#pragma once

#include <QString>
#include <QTemporaryDir>

// A private copy of the delivered database in a scratch folder, removed with the object.
class TestDb {
public:
    TestDb();
    QString Path() const { return m_path; }
    QString Dir() const { return m_dir.path() + "/"; }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// A pristine delivered database file (never the one a browser run has written to).
QString DeliveredDataPath();
