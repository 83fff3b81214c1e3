/*
 * Answers the program's questions from queues that a test fills beforehand. A message box takes
 * the first expectation whose text it contains, then goes to the handler, and otherwise fails the
 * test and gets the dismiss answer. File and folder questions use up their own queues strictly in
 * order. One instance serves the whole process, so Unmet() shows what a test left over and Reset()
 * clears it before the next one.
 */
#include "support/ui/Answers.h"

#include "common/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <QHash>

namespace {

// What closing the box without choosing gives: its cancel button, or its only one.
int DismissAnswer(unsigned flags)
{
    // The low four bits select the button set; the other bits play no part. A yes/no box has no
    // cancel button, so No stands for closing it.
    switch (EffectiveMessageBoxFlags(flags) & 0x0F) {
    case MB_OK: return IDOK;
    case MB_YESNO: return IDNO;
    default: return IDCANCEL;
    }
}

} // namespace

int FirstButton(unsigned flags)
{
    switch (EffectiveMessageBoxFlags(flags) & 0x0F) {
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    // Covers both the OK and the OK/Cancel box.
    default: return IDOK;
    }
}

int ButtonCode(const QString& caption)
{
    static const QHash<QString, int> codes {
        { QStringLiteral("确定"), IDOK }, { QStringLiteral("取消"), IDCANCEL }, { QStringLiteral("中止"), IDABORT },
        { QStringLiteral("重试"), IDRETRY }, { QStringLiteral("忽略"), IDIGNORE }, { QStringLiteral("是"), IDYES },
        { QStringLiteral("否"), IDNO },
    };
    // Captions must match exactly; an unknown one counts as cancel.
    return codes.value(caption, IDCANCEL);
}

TestAnswers& TestAnswers::Instance()
{
    static TestAnswers answers;
    return answers;
}

// The shownText pointer is kept until a matching box appears or Reset() runs, so its target must
// live that long.
void TestAnswers::ExpectMessage(const QString& contains, int answer, QString* shownText)
{
    m_expected.push_back({ contains, answer, shownText });
}

void TestAnswers::SetMessageHandler(MessageHandler handler)
{
    m_handler = std::move(handler);
}

void TestAnswers::ExpectSaveFileName(const QString& path)
{
    m_saveNames.push_back(path);
}

void TestAnswers::ExpectOpenFileName(const QString& path)
{
    m_openNames.push_back(path);
}

void TestAnswers::ExpectFolder(const QString& folder)
{
    m_folders.push_back(folder);
}

QString TestAnswers::Unmet() const
{
    QStringList unmet;
    for (const Expected& e : m_expected)
        unmet << QStringLiteral("a message box containing \"%1\"").arg(e.contains);
    for (const QString& name : m_saveNames)
        unmet << QStringLiteral("a file-name question (answer %1)").arg(name);
    for (const QString& name : m_openNames)
        unmet << QStringLiteral("an open-file question (answer %1)").arg(name);
    for (const QString& folder : m_folders)
        unmet << QStringLiteral("a folder question (answer %1)").arg(folder);
    return unmet.join(QStringLiteral("; "));
}

void TestAnswers::Reset()
{
    m_expected.clear();
    m_saveNames.clear();
    m_folders.clear();
    m_openNames.clear();
    m_handler = nullptr;
    m_messages.clear();
    m_suggested.clear();
    m_filters.clear();
    m_scope.reset();
}

// Created on demand, and anew after each Reset(), so the pointer must not be kept from one test to
// the next.
QObject* TestAnswers::TestScope()
{
    if (!m_scope)
        m_scope = std::make_unique<QObject>();
    return m_scope.get();
}

int TestAnswers::Message(const QString& text, unsigned flags, QWidget*)
{
    m_messages << text;
    // The queue is searched, not just its front: with "delete" and "save" queued, a box saying
    // "save changes?" takes the second and leaves the first waiting. An empty text queued first
    // takes whichever box comes next.
    for (auto it = m_expected.begin(); it != m_expected.end(); ++it) {
        if (text.contains(it->contains)) {
            // Copied out because erase() invalidates the iterator.
            const int answer = it->answer;
            if (it->shown)
                *it->shown = text;
            m_expected.erase(it);
            return answer;
        }
    }
    // The handler sees just the boxes that no expectation matched.
    if (m_handler)
        return m_handler(text, flags);
    ADD_FAILURE() << "Unexpected message box: " << text.toStdString();
    return DismissAnswer(flags);
}

QString TestAnswers::SaveFileName(QWidget*, const QString&, const QString& suggested, const QString& filter,
                                  const QString&)
{
    // Recorded before the queue is checked, so an unexpected question shows up in SuggestedNames()
    // and Filters() too.
    m_suggested << suggested;
    m_filters << filter;
    if (m_saveNames.empty()) {
        ADD_FAILURE() << "Unexpected file-name question, suggesting " << suggested.toStdString();
        return QString();
    }
    // Taken by value, since pop_front() destroys the element.
    const QString path = m_saveNames.front();
    m_saveNames.pop_front();
    return path;
}

QString TestAnswers::OpenFileName(QWidget*, const QString&, const QString& folder, const QString&)
{
    if (m_openNames.empty()) {
        ADD_FAILURE() << "Unexpected open-file question in " << folder.toStdString();
        return QString();
    }
    const QString path = m_openNames.front();
    m_openNames.pop_front();
    return path;
}

QString TestAnswers::Folder(QWidget*, const QString&, const QString& initial)
{
    if (m_folders.empty()) {
        ADD_FAILURE() << "Unexpected folder question, starting at " << initial.toStdString();
        return QString();
    }
    const QString folder = m_folders.front();
    m_folders.pop_front();
    return folder;
}
