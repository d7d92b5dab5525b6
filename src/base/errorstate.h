// The process-wide record of the most important error seen, and the one way the program
// leaves normal control flow: raising an error code records it and ends the process at
// once, with the recorded code as its exit code. Nothing catches it, so the interrupted mode never goes on with
// half its data; the program carries no exception runtime for it.
#pragma once

enum { kErrorOutOfMemory = 8 };

class ErrorState {
public:
    int Code;
    int Count;
    bool RaiseCode255;
    bool Reserved1;
    bool Reserved2;

    ErrorState();
    void RecordCode(int code);
    [[noreturn]] void OutOfMemory();
    void Raise(int code);  // returns only for an ignored code 255
    void ReportOutOfMemory();
    void ReportCloseFailure(const char* name);
    void ReportReadFailure(const char* name);
    void ReportSeekFailure(const char* name);
    bool ConfirmRetryRead(const char* name);
};

extern ErrorState TheErrorState;
