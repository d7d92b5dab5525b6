// For the probe programs that run a step of set-up on behalf of a test: the registry's
// three roots redirected into the calling test's scratch keys, given as paths relative to
// the real HKEY_CURRENT_USER, for as long as the object lives.
#pragma once
#include <windows.h>

class RedirectedRoots {
public:
    explicit RedirectedRoots(char* const* scratchPaths)
    {
        for (int i = 0; i < 3; ++i)
            if (RegOpenKeyExA(HKEY_CURRENT_USER, scratchPaths[i], 0, KEY_ALL_ACCESS, &keys_[i]) != ERROR_SUCCESS) return;
        for (int i = 0; i < 3; ++i) RegOverridePredefKey(kRoots[i], keys_[i]);
        redirected_ = true;
    }
    ~RedirectedRoots()
    {
        for (int i = 0; i < 3; ++i) {
            if (redirected_) RegOverridePredefKey(kRoots[i], NULL);
            if (keys_[i]) RegCloseKey(keys_[i]);
        }
    }
    RedirectedRoots(const RedirectedRoots&) = delete;
    RedirectedRoots& operator=(const RedirectedRoots&) = delete;
    bool Redirected() const { return redirected_; }

private:
    const HKEY kRoots[3] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE};
    HKEY keys_[3] = {NULL, NULL, NULL};
    bool redirected_ = false;
};
