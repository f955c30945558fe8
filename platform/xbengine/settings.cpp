/*
 * Gives one process-wide settings object and turns the memo block size setting into bytes.
 */
#include "platform/xbengine/settings.h"

Settings& EngineSettings()
{
    static Settings settings;
    return settings;
}

int Settings::MemoBlockBytes() const
{
    // Zero takes the value of a default-constructed Settings, 64, which the last branch keeps as
    // bytes.
    if (MemoBlockSize == 0)
        return Settings().MemoBlockSize;
    // For example, 2 gives 1024 bytes.
    if (MemoBlockSize <= 32)
        return MemoBlockSize * 512;
    return MemoBlockSize;
}
