/*
 * Takes and releases the byte-range locks of one work area on its DBF through sharelocks::OfdLock:
 * record locks kept by record number, one file lock and one header lock. While the file lock is
 * held, a record lock is recorded without locking its byte, and a record lock given up then is
 * kept until UnlockAll releases everything together.
 */
#include "platform/xbengine/lockmanager.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/xbengine/tablefile.h"

namespace {

// The file lock: the header byte and every record byte below it.
constexpr Int64 FileLockStart = 1;
constexpr Int64 FileLockLength = sharelocks::HeaderOffset;

}  // namespace

bool AcquireWithin(sharelocks::OfdLock& lock, int handle, Int64 offset, Int64 length, int timeoutSeconds,
                   sharelocks::LockKind kind)
{
    if (timeoutSeconds < 0) {
        lock.Acquire(handle, offset, kind, length);
        return true;
    }
    // A timeout of 0 makes the deadline now, so a single failed TryAcquire returns false.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    // Most locks are held for a moment: the first retries come soon.
    auto pause = std::chrono::milliseconds(1);
    while (!lock.TryAcquire(handle, offset, kind, length)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(pause);
        // Pauses run 1, 2, 4, 8 and 16 ms, then stay at 20 ms until the deadline.
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
    return true;
}

bool LockManager::LockRecord(Integer rec, int timeoutSeconds)
{
    if (FRecords.count(rec))
        return true;
    sharelocks::OfdLock lock;
    // Under the file lock the record's byte is already covered, so an unacquired lock is stored
    // only so that Records still lists the record.
    if (!HoldsFile() &&
        !AcquireWithin(lock, FFile.Handle(), sharelocks::RecordOffset(rec), 1, timeoutSeconds))
        return false;
    FRecords.emplace(rec, std::move(lock));
    return true;
}

void LockManager::UnlockRecord(Integer rec)
{
    auto found = FRecords.find(rec);
    if (found == FRecords.end())
        return;
    // Moved to FCovered instead of being dropped, so no byte inside the held file lock is released
    // before UnlockAll.
    if (HoldsFile())
        FCovered.push_back(std::move(found->second));
    FRecords.erase(found);
}

bool LockManager::LockFile(int timeoutSeconds)
{
    return HoldsFile() ||
           AcquireWithin(FFileLock, FFile.Handle(), FileLockStart, FileLockLength, timeoutSeconds);
}

void LockManager::UnlockAll()
{
    FRecords.clear();
    FCovered.clear();
    FFileLock.Release();
}

std::vector<Integer> LockManager::Records() const
{
    std::vector<Integer> records;
    for (const auto& entry : FRecords)
        records.push_back(entry.first);
    return records;
}

bool LockManager::LockHeader(int timeoutSeconds)
{
    return HoldsFile() ||
           AcquireWithin(FHeaderLock, FFile.Handle(), sharelocks::HeaderOffset, 1, timeoutSeconds);
}

void LockManager::UnlockHeader() { FHeaderLock.Release(); }
