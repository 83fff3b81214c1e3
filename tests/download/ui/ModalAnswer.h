#pragma once

// Answers modal dialogs that the code under test opens with exec(): a timer waits for the
// next modal widget of the wanted type and hands it to the answer, which must close it.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <memory>

template <typename T>
void AnswerNextModal(std::function<void(T*)> answer, int timeoutMs = 10000)
{
    auto* timer = new QTimer(qApp);
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, answer, timeoutMs] {
        *waited += 10;
        T* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
            answer(dialog);
        } else if (*waited > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

// Clicks the message box button with this caption ("是", "否", "确定") and reports the text
// the box showed.
inline void AnswerMessageBox(const QString& caption, QString* shownText = nullptr)
{
    AnswerNextModal<QMessageBox>([caption, shownText](QMessageBox* box) {
        if (shownText)
            *shownText = box->text();
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == caption) {
                button->click();
                return;
            }
        }
        box->reject();
    });
}
