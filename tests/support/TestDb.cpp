/*
 * Copies the delivered database into the object's own scratch folder, throwing if that fails.
 */
#include "support/TestDb.h"

#include <QFile>
#include <stdexcept>

QString DeliveredDataPath()
{
    return QString::fromUtf8(QB_TEST_DATA_DAT);
}

TestDb::TestDb()
{
    m_path = m_dir.path() + "/data.dat";
    if (!QFile::copy(DeliveredDataPath(), m_path))
        throw std::runtime_error("cannot copy the delivered database");
    // QFile::copy keeps the source's permissions, so a read-only original would give an unwritable
    // copy.
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
}
