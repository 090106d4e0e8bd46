#pragma once
// The application's handler of Cocoa exceptions that reach the top of a timer
// callback or of a listener on the main thread.
//
// The application shell installs its own handler (log, crash-reporter text,
// the "Uncaught Exception" alert with Continue and Quit) with
// SetUncaughtExceptionHook. Until then the exception is logged as
// "Uncaught Exception: <exception>, backtrace follows:" with one line per
// call-stack frame, and the program continues.

#include <type_traits>

class NSException;

using UncaughtExceptionHook = int (*)(NSException* exception);

// Logs "Uncaught Exception: <exception>, backtrace follows:" and the call stack.
void LogUncaughtException(NSException* exception);

// Hands the exception to the installed handler; answers 0 when the program
// continues (a handler may end the process instead).
int HandleUncaughtException(NSException* exception);
// Installs the handler (null: the logging default); answers the previous one.
UncaughtExceptionHook SetUncaughtExceptionHook(UncaughtExceptionHook hook);

// Runs `call` so that nothing it throws gets out, as at the top of a timer
// callback or a listener: the system's exceptions are logged, a Cocoa
// exception goes to HandleUncaughtException on the main thread (and to the
// log on other threads), anything else is logged as "Unexpected exception in
// <where>".
void CallCatchingExceptions(const char* where, void (*call)(void* context), void* context);
template <class Call> void CallCatchingExceptions(const char* where, Call&& call) {
    using Callable = std::remove_reference_t<Call>;
    CallCatchingExceptions(where, [](void* context) { (*static_cast<Callable*>(context))(); }, &call);
}
