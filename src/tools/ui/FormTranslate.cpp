/*
 * Builds a fixed-size dialog that sends the typed lines to a translation job and lists the answers
 * as they arrive. A click trims the input, splits it into lines and starts one TTranslateJob. Each
 * LineTranslated signal adds to m_results, which is written into the result box, and Finished
 * clears m_job. m_job is also the busy flag: while it is set, another click does nothing. Closing
 * or destroying the dialog cancels a running job.
 */
#include "tools/ui/FormTranslate.h"

#include "common/ui/MessageBox.h"
#include "tools/Translate.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The time-out begins at the job's own default and is handed over when a job starts, so
// SetReadTimeout has to be called before the click.
TFormTranslate::TFormTranslate(const QString& apiKey, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_apiKey(apiKey)
    , m_readTimeoutMs(TTranslateJob::kReadTimeoutMs)
{
    setObjectName(QStringLiteral("FormTranslate"));
    setWindowTitle(QStringLiteral("翻译文字"));
    setFixedSize(497, 347);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 10);
    layout->setSpacing(4);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setTextFormat(Qt::PlainText);
    Image1->setText(QStringLiteral("翻译文字"));
    Image1->setFixedSize(153, 25);
    QFont titleFont = Image1->font();
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    Image1->setFont(titleFont);
    Image1->setAccessibleName(QStringLiteral("翻译文字"));
    layout->addWidget(Image1);

    auto* labelText = new QLabel(QStringLiteral("翻译文字"), this);
    labelText->setTextFormat(Qt::PlainText);
    layout->addWidget(labelText);
    bsSkinMemoText = new QPlainTextEdit(this);
    bsSkinMemoText->setObjectName(QStringLiteral("bsSkinMemoText"));
    bsSkinMemoText->setAccessibleName(QStringLiteral("翻译文字"));
    bsSkinMemoText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the memo instead of typing a tab character, so the button can be reached by
    // keyboard.
    bsSkinMemoText->setTabChangesFocus(true);
    labelText->setBuddy(bsSkinMemoText);
    layout->addWidget(bsSkinMemoText, 1);

    bsSkinButtonTranslate = new QPushButton(QStringLiteral("翻译(&T)"), this);
    bsSkinButtonTranslate->setObjectName(QStringLiteral("bsSkinButtonTranslate"));
    bsSkinButtonTranslate->setAccessibleName(QStringLiteral("翻译"));
    // Qt makes push buttons in a dialog auto-default, so without this Enter pressed elsewhere in
    // the dialog could start a translation.
    bsSkinButtonTranslate->setAutoDefault(false);
    layout->addWidget(bsSkinButtonTranslate, 0, Qt::AlignRight);
    connect(bsSkinButtonTranslate, &QPushButton::clicked, this, &TFormTranslate::bsSkinButtonTranslateClick);

    auto* labelResult = new QLabel(QStringLiteral("翻译结果"), this);
    labelResult->setTextFormat(Qt::PlainText);
    layout->addWidget(labelResult);
    bsSkinMemoResult = new QPlainTextEdit(this);
    bsSkinMemoResult->setObjectName(QStringLiteral("bsSkinMemoResult"));
    bsSkinMemoResult->setAccessibleName(QStringLiteral("翻译结果"));
    bsSkinMemoResult->setReadOnly(true);
    // This replaces the flags that setReadOnly has just set, so it must come after it; it adds
    // selection by keyboard.
    bsSkinMemoResult->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    bsSkinMemoResult->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    bsSkinMemoResult->setTabChangesFocus(true);
    labelResult->setBuddy(bsSkinMemoResult);
    layout->addWidget(bsSkinMemoResult, 1);

    // The window sees keys before its controls (Escape closes it from anywhere).
    for (QWidget* w : { static_cast<QWidget*>(bsSkinMemoText), static_cast<QWidget*>(bsSkinMemoResult),
             static_cast<QWidget*>(bsSkinButtonTranslate) })
        w->installEventFilter(this);
    bsSkinMemoText->setFocus();
}

TFormTranslate::~TFormTranslate()
{
    if (m_job)
        m_job->Cancel();
}

void TFormTranslate::done(int result)
{
    // Closing ends the translation at once; nothing more arrives for this dialog.
    if (m_job) {
        m_job->Cancel();
        // Finished can no longer reach OnFinished after this, so the pointer and the button are
        // reset here. A dialog that is shown again can then start a new job.
        disconnect(m_job, nullptr, this, nullptr);
        m_job = nullptr;
    }
    bsSkinButtonTranslate->setEnabled(true);
    QDialog::done(result);
}

void TFormTranslate::bsSkinButtonTranslateClick()
{
    // The button is disabled during a job, but this slot is public and can be called directly.
    if (m_job)
        return;
    const QString text = bsSkinMemoText->toPlainText().trimmed();
    // The trimmed text is written back so that the lines on screen are those sent: "\n a\nb "
    // becomes "a\nb", two lines. Without it a leading blank line would shift the inputs against
    // their results.
    bsSkinMemoText->setPlainText(text);
    if (text.isEmpty()) {
        ShowMessageBox(QStringLiteral("请输入要翻译的文字！"), 0, this);
        bsSkinMemoText->setFocus();
        return;
    }
    // Blank lines inside the text are kept: "a\n\nb" gives three entries, the middle one empty.
    const QStringList lines = text.split(QLatin1Char('\n'));
    bsSkinMemoResult->clear();
    // OnLineTranslated rebuilds the box from this list, so old entries would come back if only the
    // box were cleared.
    m_results.clear();
    bsSkinButtonTranslate->setEnabled(false);
    m_job = TTranslateJob::Start(lines, m_apiKey, m_readTimeoutMs);
    connect(m_job, &TTranslateJob::LineTranslated, this, &TFormTranslate::OnLineTranslated);
    connect(m_job, &TTranslateJob::Finished, this, &TFormTranslate::OnFinished);
}

void TFormTranslate::OnLineTranslated(const QString& translation)
{
    // A failed line keeps its place as an empty line, so results stay beside their inputs.
    m_results << translation;
    bsSkinMemoResult->setPlainText(m_results.join(QLatin1Char('\n')));
}

QString TFormTranslate::ResultText() const
{
    return bsSkinMemoResult->toPlainText();
}

void TFormTranslate::OnFinished()
{
    m_job = nullptr;
    bsSkinButtonTranslate->setEnabled(true);
}

bool TFormTranslate::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        // The modifiers must be exactly Ctrl, so Ctrl+Shift+A is not taken. On the button the cast
        // gives null and nothing is selected. The event still goes on to the base class.
        if (key->key() == Qt::Key_A && key->modifiers() == Qt::ControlModifier) {
            if (auto* memo = qobject_cast<QPlainTextEdit*>(watched))
                memo->selectAll();
        }
    }
    return QDialog::eventFilter(watched, event);
}
