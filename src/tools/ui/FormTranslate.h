#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;
#include "tools/Translate.h"

// "翻译文字": translates the typed lines one by one on a worker and lists the results below.
// The API key comes from the installation's settings (tools/Translate.h).
class TFormTranslate : public QDialog {
    Q_OBJECT
public:
    explicit TFormTranslate(const QString& apiKey, QWidget* parent = nullptr);
    ~TFormTranslate() override;

    // Per-request read time-out; tests shorten it.
    void SetReadTimeout(int ms) { m_readTimeoutMs = ms; }
    bool IsTranslating() const { return m_job != nullptr; }

    void bsSkinButtonTranslateClick();
    QString ResultText() const;
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnLineTranslated(const QString& translation);
    void OnFinished();

    QLabel* Image1 = nullptr;
    QPlainTextEdit* bsSkinMemoText = nullptr;
    QPushButton* bsSkinButtonTranslate = nullptr;
    QPlainTextEdit* bsSkinMemoResult = nullptr;

    QString m_apiKey;
    int m_readTimeoutMs;
    QPointer<TTranslateJob> m_job;
    QStringList m_results;
};
