#pragma once

#include "common/ui/Questions.h"

#include <QObject>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

// Answers the program's questions during UI tests. The UI test main installs it for the
// whole process; a question that no test expected fails the running test with its text and
// is answered with the box's cancel (or only) button, so nothing waits on the screen.
class TestAnswers final : public TUserQuestions {
public:
    using MessageHandler = std::function<int(const QString& text, unsigned flags)>;

    static TestAnswers& Instance();

    // The next message box whose text contains the given text (any box for an empty one)
    // gets this answer; its whole text goes to shownText.
    void ExpectMessage(const QString& contains, int answer, QString* shownText = nullptr);
    // Every message box is answered by the handler while one is set (an empty one unsets it).
    void SetMessageHandler(MessageHandler handler);
    // The next file-name question is answered with this path (empty: cancelled).
    void ExpectSaveFileName(const QString& path);
    // The next open-file question is answered with this path (empty: cancelled).
    void ExpectOpenFileName(const QString& path);
    // The next folder question is answered with this folder (empty: cancelled).
    void ExpectFolder(const QString& folder);

    // The texts of the message boxes asked since the test began.
    const QStringList& Messages() const { return m_messages; }
    // The suggested names of the file-name questions asked since the test began.
    const QStringList& SuggestedNames() const { return m_suggested; }
    // Their name filters.
    const QStringList& Filters() const { return m_filters; }
    // Expectations not met yet, as text for a failure message; empty when all were met.
    QString Unmet() const;
    // Forgets everything, and stops the answers to modal dialogs (ModalAnswer.h) still
    // waiting; called before and after each test, which may share a process.
    void Reset();
    // The parent of the waiting answers to modal dialogs: it lives for one test.
    QObject* TestScope();

    int Message(const QString& text, unsigned flags, QWidget* parent) override;
    QString SaveFileName(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter,
                         const QString& defaultSuffix) override;
    QString OpenFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) override;
    QString Folder(QWidget* parent, const QString& caption, const QString& initial) override;

private:
    struct Expected {
        QString contains;
        int answer;
        QString* shown;
    };
    std::deque<Expected> m_expected;
    std::deque<QString> m_saveNames;
    std::deque<QString> m_folders;
    std::deque<QString> m_openNames;
    MessageHandler m_handler;
    QStringList m_messages;
    QStringList m_suggested;
    QStringList m_filters;
    std::unique_ptr<QObject> m_scope;
};

// The code of a box's first button (what pressing Enter on most boxes gives).
int FirstButton(unsigned flags);

// The button code of a caption: "确定", "取消", "是", "否", "中止", "重试", "忽略".
int ButtonCode(const QString& caption);

inline TestAnswers& Answers()
{
    return TestAnswers::Instance();
}

// For tests of the desktop's own dialogs: while it lives, questions show the real dialogs.
class DesktopDialogs {
public:
    DesktopDialogs() { SetUserQuestions(nullptr); }
    ~DesktopDialogs() { SetUserQuestions(&Answers()); }
    DesktopDialogs(const DesktopDialogs&) = delete;
    DesktopDialogs& operator=(const DesktopDialogs&) = delete;
};
