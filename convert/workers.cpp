/*
 * Runs work in forked child processes, each joined to the parent by a stream socket. The parent
 * forks with start, hands out tasks with send, learns from wait which sockets to look at and takes
 * reports from them with read; the child loops on nextTask and answers with tell. A worker counts
 * as running until read meets the end of its socket and reaps it.
 */
#include "convert/workers.h"

#include "convert/stop_signals.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A picture's outcome through the socket: this head, then the written name and the reason.
struct ReportHead {
    uint32_t size; // of the whole message
    uint32_t picture;
    uint32_t ok;
    uint32_t writtenSize;
};

bool readExactly(int fd, void* into, size_t size) {
    size_t done = 0;
    auto take = [into, &done](std::string_view block) {
        std::memcpy(static_cast<char*>(into) + done, block.data(), block.size());
        done += block.size();
        return true;
    };
    return readAll(fd, take, size) == 0 && done == size;
}

} // namespace

bool nextTask(int channel, Task& task) {
    return readExactly(channel, &task, sizeof task);
}

bool tell(int channel, size_t picture, const Written& outcome) {
    // A name of 5 bytes and a reason of 10 give size 16 + 5 + 10 = 31 and writtenSize 5; the
    // reader takes the rest as the reason.
    ReportHead head{uint32_t(sizeof(ReportHead) + outcome.name.size() + outcome.why.size()),
                    uint32_t(picture), outcome.ok ? 1u : 0u, uint32_t(outcome.name.size())};
    std::string message(reinterpret_cast<const char*>(&head), sizeof head);
    return writeAll(channel, message + outcome.name + outcome.why);
}

WorkerPool::WorkerPool(size_t count) : workers(count) {
    // Made before any fork, so that parent and child share the record.
    for (Worker& w : workers)
        w.files = makeSharedPendingRecord();
}

WorkerPool::~WorkerPool() {
    for (Worker& w : workers)
        if (w.channel >= 0)
            ::close(w.channel);
}

bool WorkerPool::anyRunning() const {
    for (const Worker& w : workers)
        if (w.pid > 0)
            return true;
    return false;
}

bool WorkerPool::start(size_t w, Body body, void* context) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    pid_t parent = ::getpid();
    pid_t pid = forkWithStartingSignals();
    if (pid == 0) {
        // A fork copies every open descriptor. A copy of the parent's end left open in a child
        // would keep that socket from reaching end of file when the parent closes its own.
        for (const Worker& o : workers)
            if (o.channel >= 0)
                ::close(o.channel);
        ::close(ends[0]);
        // It ends with its parent, however the parent ends; a parent already gone before the
        // request was made is seen by the worker's new parent.
        ::prctl(PR_SET_PDEATHSIG, ignoredFromTheStart(SIGTERM) ? SIGKILL : SIGTERM);
        if (::getppid() != parent)
            ::_exit(1);
        keepPendingIn(workers[w].files);
        body(ends[1], context);
        ::_exit(0);
    }
    ::close(ends[1]);
    if (pid < 0) {
        ::close(ends[0]);
        return false;
    }
    workers[w].pid = pid;
    workers[w].channel = ends[0];
    workers[w].told = false;
    // A slot can be started again, and half a report left by its last worker would be read as the
    // start of the new one's.
    workers[w].inbox.clear();
    return true;
}

bool WorkerPool::send(size_t w, const Task& task) {
    return ::send(workers[w].channel, &task, sizeof task, MSG_NOSIGNAL) == ssize_t(sizeof task);
}

// Shuts only the sending half: the worker still gets the tasks already queued, and its reports can
// still be read.
void WorkerPool::finish(size_t w) {
    ::shutdown(workers[w].channel, SHUT_WR);
    workers[w].told = true;
}

bool WorkerPool::wait(int wake, std::vector<size_t>& ready) {
    std::vector<pollfd> watched;
    std::vector<size_t> of;
    for (size_t w = 0; w < workers.size(); ++w)
        if (workers[w].pid > 0) {
            watched.push_back({workers[w].channel, POLLIN, 0});
            of.push_back(w);
        }
    watched.push_back({wake, POLLIN, 0});
    ready.clear();
    if (::poll(watched.data(), watched.size(), -1) < 0)
        return errno == EINTR;
    // The wake descriptor comes last and has no entry in `of`, so the indexes match. Any event
    // counts, since poll gives a hang-up or error unasked.
    for (size_t i = 0; i < of.size(); ++i)
        if (watched[i].revents != 0)
            ready.push_back(of[i]);
    return true;
}

bool WorkerPool::read(size_t w, std::vector<Report>& reports, int& status) {
    Worker& worker = workers[w];
    char chunk[16384];
    ssize_t n = ::read(worker.channel, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR)
        return true;
    if (n <= 0) {
        ::close(worker.channel);
        status = 0;
        while (::waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
        }
        // What it was writing when it ended, however it ended (SIGKILL included), goes too.
        removePendingOf(worker.files);
        worker.pid = -1;
        worker.channel = -1;
        return false;
    }
    worker.inbox.append(chunk, size_t(n));
    // A stream keeps no message bounds. With two reports of 31 bytes and 50 received, the first is
    // taken and the other 19 bytes wait for more.
    while (worker.inbox.size() >= sizeof(ReportHead)) {
        ReportHead head;
        std::memcpy(&head, worker.inbox.data(), sizeof head);
        if (worker.inbox.size() < head.size)
            break;
        Report report{head.picture, {}};
        report.outcome.ok = head.ok != 0;
        report.outcome.name = worker.inbox.substr(sizeof head, head.writtenSize);
        report.outcome.why = worker.inbox.substr(sizeof head + head.writtenSize,
                                                 head.size - sizeof head - head.writtenSize);
        worker.inbox.erase(0, head.size);
        reports.push_back(std::move(report));
    }
    return true;
}

// The test matters: kill with the -1 of a stopped worker would signal every process it may.
void WorkerPool::signalAll(int signal) {
    for (const Worker& w : workers)
        if (w.pid > 0)
            ::kill(w.pid, signal);
}
