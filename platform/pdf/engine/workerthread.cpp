/*
 * Runs jobs one at a time, in the order given, on a single thread. Run wraps each job in a
 * packaged task and queues it under the mutex, then wakes the thread. Work waits for a job or for
 * the stop flag and runs each job outside the lock.
 */
#include "platform/pdf/engine/workerthread.h"

TWorkerThread::TWorkerThread() : FThread([this] { Work(); }) { }

TWorkerThread::~TWorkerThread()
{
    {
        const std::lock_guard lock(FMutex);
        FStopping = true;
    }
    FWaiting.notify_one();
    FThread.join();
}

std::future<std::string> TWorkerThread::Run(std::function<std::string()> Job)
{
    std::packaged_task<std::string()> task(std::move(Job));
    std::future<std::string> result = task.get_future();
    {
        const std::lock_guard lock(FMutex);
        FJobs.push_back(std::move(task));
    }
    FWaiting.notify_one();
    return result;
}

void TWorkerThread::Work()
{
    for (;;) {
        std::packaged_task<std::string()> job;
        {
            std::unique_lock lock(FMutex);
            FWaiting.wait(lock, [this] { return FStopping || !FJobs.empty(); });
            // Stopping wins over queued jobs: those left in the deque are destroyed unrun, which
            // breaks their futures.
            if (FStopping)
                return;
            job = std::move(FJobs.front());
            FJobs.pop_front();
        }
        job();
    }
}
