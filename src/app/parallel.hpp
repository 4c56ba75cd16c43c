// A small pool of threads for independent tasks (data sets, sweep points).
#pragma once

#include <cstddef>
#include <functional>

namespace talwen {

// The number of threads to use for `tasks` independent tasks when `jobs`
// threads are asked for (0 = one per core): at least 1, at most `tasks`.
unsigned threadCount(int jobs, std::size_t tasks);

// Calls task(i) for i = 0 .. count-1 on `threads` threads, each thread taking
// the next index not yet taken. Returns when every task has finished. The
// first exception a task throws is rethrown here after all threads have
// joined (the remaining tasks still run). `idle`, when given, is called by
// each thread once it finds no task left (while others may still run).
void parallelFor(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& task,
                 const std::function<void()>& idle = {});

}  // namespace talwen
