#pragma once

#include <QString>
#include <QVector>

#include <string>
#include <string_view>
#include <vector>

// The ids and addresses of the history rows, in id order, so that the address bar's
// suggestions need not scan the whole table on every keystroke. It only proposes
// candidates: the store checks each against the table before showing it. Addresses of
// stored rows never change, so the index only needs new rows appended and gone ones
// dropped.
class TSuggestIndex {
public:
    void Clear();
    // Ids must come in ascending order.
    void Append(qint64 id, const QString& url);
    void Remove(qint64 id);
    qint64 MaxId() const { return m_maxId; }

    // Walks from the newest row back: up to count ids of rows before *position whose
    // address matches SQL "LIKE '%' || text || '%'" ("%" and "_" are wildcards, ASCII
    // letters match in any case). *position starts at Size() and moves back.
    QVector<qint64> Previous(const QString& text, int count, size_t* position) const;
    size_t Size() const { return m_ids.size(); }

    // The LIKE rule on UTF-8 text; "_" takes one character.
    static bool Like(std::string_view text, std::string_view pattern);

private:
    QVector<qint64> PreviousContaining(const std::string& needle, int count, size_t* position) const;

    std::vector<qint64> m_ids;
    std::vector<bool> m_removed;
    std::vector<size_t> m_ends;
    std::string m_urls; // all addresses, UTF-8 with ASCII letters in lower case
    qint64 m_maxId = 0;
};
