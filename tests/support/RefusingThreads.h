#pragma once

#include <functional>
#include <system_error>
#include <thread>

#include "model/BackgroundExecutor.h"

// The system's threads for an executor, refused (as a system out of threads refuses them) once
// Allowed of them were started.
inline TBackgroundExecutor::TThreadStarter RefusingThreadsAfter(int Allowed)
{
    return [Allowed](std::function<void()> Run) mutable {
        if (Allowed-- <= 0)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        return std::thread(std::move(Run));
    };
}
