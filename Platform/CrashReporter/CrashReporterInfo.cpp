/*
 * Defines the exported crash text pointer, null until something sets it.
 */
#include "CrashReporter/CrashReporterInfo.h"

extern "C" {
__attribute__((visibility("default"))) const char* __crashreporter_info__ = nullptr;
}
