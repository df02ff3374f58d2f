#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>

// Runs Act on the modal window of class T as soon as the event loop of the window that the test
// opens next has started; a failure when no modal window of that class shows.
template <typename T>
void WhenShown(std::function<void(T&)> Act)
{
    QTimer::singleShot(0, [Act] {
        auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!window) {
            ADD_FAILURE() << "no window of the expected class";
            return;
        }
        Act(*window);
    });
}

// Runs Act on the first modal window of class T that becomes the active one within TimeoutMs,
// however many other windows open and close before it (a script may open it after others, or a
// window may open after a question); a failure when none does.
template <typename T>
void WhenOpened(std::function<void(T&)> Act, int TimeoutMs = 120000)
{
    auto* timer = new QTimer;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(timer, &QTimer::timeout, [timer, Act, clock, TimeoutMs] {
        auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!window && clock.elapsed() < TimeoutMs)
            return;
        timer->stop();
        timer->deleteLater();
        if (!window) {
            ADD_FAILURE() << "no window of the expected class opened";
            return;
        }
        Act(*window);
    });
    timer->start(10);
}
