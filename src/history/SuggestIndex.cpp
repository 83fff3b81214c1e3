#include "history/SuggestIndex.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

std::string Folded(const QString& text)
{
    std::string folded = text.toUtf8().toStdString();
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

bool IsContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Bytes of the UTF-8 character that starts at i.
size_t CharLength(std::string_view s, size_t i)
{
    size_t n = 1;
    while (i + n < s.size() && IsContinuation(s[i + n]))
        ++n;
    return n;
}

} // namespace

void TSuggestIndex::Clear()
{
    m_ids.clear();
    m_removed.clear();
    m_ends.clear();
    m_urls.clear();
    m_maxId = 0;
}

void TSuggestIndex::Append(qint64 id, const QString& url)
{
    m_urls += Folded(url);
    m_ids.push_back(id);
    m_removed.push_back(false);
    m_ends.push_back(m_urls.size());
    m_maxId = std::max(m_maxId, id);
}

void TSuggestIndex::Remove(qint64 id)
{
    const auto it = std::lower_bound(m_ids.begin(), m_ids.end(), id);
    if (it != m_ids.end() && *it == id)
        m_removed[static_cast<size_t>(it - m_ids.begin())] = true;
}

QVector<qint64> TSuggestIndex::Previous(const QString& text, int count, size_t* position) const
{
    const std::string folded = Folded(text);
    if (!folded.empty() && folded.find_first_of("%_") == std::string::npos)
        return PreviousContaining(folded, count, position);
    QVector<qint64> ids;
    const std::string pattern = '%' + folded + '%';
    while (*position > 0 && ids.size() < count) {
        const size_t i = --*position;
        const size_t begin = i == 0 ? 0 : m_ends[i - 1];
        if (!m_removed[i] && Like(std::string_view(m_urls.data() + begin, m_ends[i] - begin), pattern))
            ids.push_back(m_ids[i]);
    }
    return ids;
}

QVector<qint64> TSuggestIndex::PreviousContaining(const std::string& needle, int count, size_t* position) const
{
    // One memmem over a block of addresses beats a search per address; the blocks go from
    // the newest rows back, and the hits of a block are taken newest first. Blocks start
    // small, so that a frequent text stops early, and grow for a rare one.
    size_t block = 256;
    QVector<qint64> ids;
    const char* base = m_urls.data();
    std::vector<size_t> hits;
    while (*position > 0) {
        const size_t last = *position;
        const size_t first = last > block ? last - block : 0;
        block = std::min<size_t>(block * 2, 16384);
        const char* from = base + (first == 0 ? 0 : m_ends[first - 1]);
        const char* const to = base + m_ends[last - 1];
        hits.clear();
        while (from < to) {
            const auto* found = static_cast<const char*>(memmem(from, static_cast<size_t>(to - from), needle.data(), needle.size()));
            if (!found)
                break;
            const size_t offset = static_cast<size_t>(found - base);
            const size_t url = static_cast<size_t>(
                std::upper_bound(m_ends.begin() + first, m_ends.begin() + last, offset) - m_ends.begin());
            if (offset + needle.size() <= m_ends[url]) {
                if (!m_removed[url])
                    hits.push_back(url);
                from = base + m_ends[url];
            } else {
                from = found + 1; // the match runs into the next address
            }
        }
        for (auto hit = hits.rbegin(); hit != hits.rend(); ++hit) {
            ids.push_back(m_ids[*hit]);
            if (ids.size() == count) {
                *position = *hit;
                return ids;
            }
        }
        *position = first;
    }
    return ids;
}

bool TSuggestIndex::Like(std::string_view text, std::string_view pattern)
{
    // Greedy match with backtracking to the last "%", as for shell wildcards, but "_"
    // takes a whole UTF-8 character and a retry after "%" starts on a character boundary.
    size_t t = 0;
    size_t p = 0;
    size_t star = std::string_view::npos;
    size_t mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '%') {
            star = p++;
            mark = t;
        } else if (p < pattern.size() && pattern[p] == '_') {
            t += CharLength(text, t);
            ++p;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++t;
            ++p;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            mark += CharLength(text, mark);
            t = mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '%')
        ++p;
    return p == pattern.size();
}
