/*
 * Routes modal questions to one process-wide answerer and supplies the default one, built on Qt's
 * dialogs. The Ask functions look the answerer up at every call, so a newly installed one takes
 * effect from the next question. The pointer has no lock and the dialogs are widgets, so install
 * and ask on the interface thread.
 */
#include "common/ui/Questions.h"

#include "common/ui/MessageBox.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

class DesktopQuestions final : public TUserQuestions {
public:
    int Message(const QString& text, unsigned flags, QWidget* parent) override
    {
        // This must be the dialog function: ShowMessageBox would come back here through
        // UserQuestions() and recurse without end.
        return ShowMessageBoxDialog(text, flags, parent);
    }

    QString SaveFileName(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter,
                         const QString& defaultSuffix) override
    {
        QFileDialog dialog(parent, caption);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Qt's own dialog asks before replacing an existing file.
        if (!filter.isEmpty())
            dialog.setNameFilter(filter);
        if (!defaultSuffix.isEmpty())
            dialog.setDefaultSuffix(defaultSuffix);
        const QFileInfo info(suggested);
        // "/home/a/page.html" opens in "/home/a" with "page.html" filled in; a bare or relative
        // name leaves the dialog's starting folder alone.
        if (info.isAbsolute())
            dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().first();
    }

    QString OpenFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) override
    {
        QFileDialog dialog(parent, caption, folder);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (!filter.isEmpty())
            dialog.setNameFilter(filter);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().first();
    }

    QString Folder(QWidget* parent, const QString& caption, const QString& initial) override
    {
        // Unlike the two file dialogs, this one may be the platform's own.
        return QFileDialog::getExistingDirectory(parent, caption, initial, QFileDialog::ShowDirsOnly);
    }
};

// Not owned: the installed object must outlive its use, until another answerer or nullptr replaces
// it.
TUserQuestions* g_answerer = nullptr;

} // namespace

void SetUserQuestions(TUserQuestions* answerer)
{
    g_answerer = answerer;
}

TUserQuestions& UserQuestions()
{
    // Built on the first call, whether or not another answerer is installed, and kept so that
    // nullptr can bring it back.
    static DesktopQuestions desktop;
    return g_answerer ? *g_answerer : desktop;
}

QString AskOpenFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    return UserQuestions().OpenFileName(parent, caption, folder, filter);
}

QString AskSaveFileName(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter,
                        const QString& defaultSuffix)
{
    return UserQuestions().SaveFileName(parent, caption, suggested, filter, defaultSuffix);
}
