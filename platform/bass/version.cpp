// The version word the library reports: 2.1 by default. Builds that stand in
// for another version set BASS_REPORTED_VERSION.
#include "platform/api/bass_api.h"
#include "platform/common/call_observer.h"

#ifndef BASS_REPORTED_VERSION
#define BASS_REPORTED_VERSION 0x10002
#endif

extern "C" DWORD WINAPI BASS_GetVersion(void) {
    return calls::observed<DWORD>({"BASS_GetVersion", nullptr, {}}, [] { return DWORD{BASS_REPORTED_VERSION}; });
}
