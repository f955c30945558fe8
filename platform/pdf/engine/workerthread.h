#pragma once
// Jobs run one after another on a thread of their own, each one's result
// awaited through its future: what a document's writer hands off (pictures'
// samples to compress) while the document goes on.

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>

class TWorkerThread {
public:
    TWorkerThread();
    // Waits for the job running; those not started are dropped (their futures broken).
    ~TWorkerThread();
    TWorkerThread(const TWorkerThread&) = delete;
    TWorkerThread& operator=(const TWorkerThread&) = delete;

    std::future<std::string> Run(std::function<std::string()> Job);

private:
    void Work();

    std::mutex FMutex;
    std::condition_variable FWaiting;
    std::deque<std::packaged_task<std::string()>> FJobs;
    bool FStopping = false;
    std::thread FThread;  // last: started once the rest is made
};
