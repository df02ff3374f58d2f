#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <functional>

// Modal windows block the test's own code: Act runs on the modal window of class T as soon as
// the event loop shows it (a failure when the modal window is of another class).
template <typename T>
void WhenShown(std::function<void(T&)> Act)
{
    QTimer::singleShot(0, [Act] {
        auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!window) {
            ADD_FAILURE() << "no modal window of class " << T::staticMetaObject.className();
            return;
        }
        Act(*window);
    });
}
