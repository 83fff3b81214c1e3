#pragma once

// Answers the program's own modal dialogs that the code under test opens with exec(): a
// timer waits for the next modal widget of the wanted type and hands it to the answer, which
// must close it.

#include "support/ui/Answers.h"

#include <QApplication>
#include <QTimer>

#include <functional>
#include <memory>

template <typename T>
void AnswerNextModal(std::function<void(T*)> answer, int timeoutMs = 10000)
{
    auto* timer = new QTimer(Answers().TestScope());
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

// The next message box is answered with the button of this caption ("是", "否", "确定",
// "取消"); its text goes to shownText.
inline void AnswerMessageBox(const QString& caption, QString* shownText = nullptr)
{
    Answers().ExpectMessage(QString(), ButtonCode(caption), shownText);
}

// Answers every modal dialog of type T that comes up while it lives (the program's own
// dialogs; message boxes and file names are answered through Answers()).
template <typename T>
class ModalAnswerer {
public:
    explicit ModalAnswerer(std::function<void(T*)> answer)
        : m_answer(std::move(answer))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            T* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || m_busy)
                return;
            m_busy = true;
            m_answer(dialog);
            m_busy = false;
        });
        m_timer.start(10);
    }

private:
    std::function<void(T*)> m_answer;
    QTimer m_timer;
    bool m_busy = false;
};
