#pragma once
// A job that blocks (a database write, a call to the print service) runs on
// a thread of its own while this thread's event loop goes on, so that every
// window repaints and the wait window does not look hung. What the user
// types or clicks meanwhile is held back and delivered when the job is done,
// as it was while the job ran on this thread.
//
// The job must not touch widgets or anything else this thread uses while it
// runs. Its exceptions reach the caller unchanged.

#include <functional>

void runKeepingPainted(const std::function<void()> &job);
