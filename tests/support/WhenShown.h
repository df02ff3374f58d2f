#pragma once

#include <gtest/gtest.h>

#include <QApplication>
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
