// Worker processes that live for a whole batch: each is forked once and handed tasks through
// a socket, task after task, telling the outcome of each picture back through it. A worker
// ends with its parent, however the parent ends, and when told that no more tasks come; what
// it was writing when it ended, by a signal or a crash, is removed by the parent.
#pragma once

#include "ground/safe_file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A worker's task: the pictures of a group from the `from`th on.
struct Task {
    uint32_t group;
    uint32_t from;
};

// What a worker told of one picture.
struct Report {
    size_t picture;
    Written outcome;
};

// In a worker: waits for the next task; false when no more come.
bool nextTask(int channel, Task& task);
// In a worker: tells the parent of a picture; false when the parent is gone.
bool tell(int channel, size_t picture, const Written& outcome);

class WorkerPool {
  public:
    // What a worker's process runs, with the worker's end of its socket; the worker ends when
    // it returns.
    using Body = void (*)(int channel, void* context);

    explicit WorkerPool(size_t count);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    size_t size() const { return workers.size(); }
    bool running(size_t w) const { return workers[w].pid > 0; }
    bool anyRunning() const;
    // Starts worker w; false when no process can be started.
    bool start(size_t w, Body body, void* context);
    // False when the worker has ended: its end is seen when what it told is read.
    bool send(size_t w, const Task& task);
    // Tells worker w that no more tasks come; it ends once it has done those it has.
    void finish(size_t w);
    bool finished(size_t w) const { return workers[w].told; }
    // Waits until a worker has told something or ended, or until `wake` is readable, and
    // gives the workers to read; false when it cannot wait.
    bool wait(int wake, std::vector<size_t>& ready);
    // Reads what worker w has told, adding each whole report to `reports`; false once the
    // worker has ended, with its status as waitpid gives it, and it no longer runs.
    bool read(size_t w, std::vector<Report>& reports, int& status);
    // Sends `signal` to every worker that runs.
    void signalAll(int signal);

  private:
    struct Worker {
        pid_t pid = -1;
        // The parent's end of a socket: tasks to the worker, outcomes from it. A socket, not
        // a pipe, so that a task sent to a worker that has just died fails without a SIGPIPE.
        int channel = -1;
        bool told = false; // that no more tasks come
        std::string inbox;
        // The files the worker is writing, which the parent removes when it has ended.
        PendingRecord* files = nullptr;
    };
    std::vector<Worker> workers;
};
