#pragma once

#include <QString>

class QWidget;

// The modal questions the program puts to the user: message boxes, a file name to save to,
// a folder. Every such question goes through the one answerer installed here, so a test
// answers it directly instead of hunting for boxes on the screen.
class TUserQuestions {
public:
    virtual ~TUserQuestions() = default;
    // The code of the pressed button (MessageBoxResult); flags as ShowMessageBox's.
    virtual int Message(const QString& text, unsigned flags, QWidget* parent) = 0;
    // The path to save to, or empty when the user cancelled. suggested is a file name or a
    // path; filter is a name filter such as "html网页 (*.htm *.html)".
    virtual QString SaveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                                 const QString& filter, const QString& defaultSuffix)
        = 0;
    // An existing file to read, or empty when the user cancelled.
    virtual QString OpenFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) = 0;
    // A folder, or empty when the user cancelled.
    virtual QString Folder(QWidget* parent, const QString& caption, const QString& initial) = 0;
};

// Installs the answerer for the whole process; nullptr restores the desktop's dialogs. The
// caller keeps ownership.
void SetUserQuestions(TUserQuestions* answerer);

// The installed answerer, or the one that shows the desktop's dialogs.
TUserQuestions& UserQuestions();

// An existing file to read, asked through the answerer.
QString AskOpenFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);

// A file name to save to, asked through the answerer.
QString AskSaveFileName(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter,
                        const QString& defaultSuffix = QString());
