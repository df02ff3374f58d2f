#include "scripting/ServerThread.h"

TServerThread::TServerThread() : fTask([this] { Serve(); }) {}

TServerThread::~TServerThread()
{
    {
        const std::lock_guard lock(fMutex);
        fEnding = true;
    }
    fPosted.notify_all();
}

void TServerThread::Post(std::function<void()> Task)
{
    {
        const std::lock_guard lock(fMutex);
        fTasks.push_back(std::move(Task));
    }
    fPosted.notify_one();
}

void TServerThread::Serve()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(fMutex);
            fPosted.wait(lock, [this] { return fEnding || !fTasks.empty(); });
            if (fTasks.empty())
                return;
            task = std::move(fTasks.front());
            fTasks.pop_front();
        }
        task();
    }
}
