// The hand-off between the interpreter thread and the worker slots: a post
// and its answers by sequence number, a short spin before a sleep.
#include <fcntl.h>
#include <sched.h>
#include <semaphore.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

#include "coprocessor_slots.h"

namespace {

using steady = std::chrono::steady_clock;

// How long a side spins on the other's store before it sleeps: longer than
// the interpreter takes between two split calls of a loop, far shorter than
// anything a user would see as a process busy while idle.
constexpr std::chrono::microseconds SPINTIME{50};

// A post holds its sequence number above the slots it is for.
constexpr uint32_t SLOTBITS = 16;
constexpr uint32_t slotsof(post p) { return static_cast<uint32_t>(p & ((1u << SLOTBITS) - 1)); }

// What the two sides of a slot signal each other, on a line of its own so
// that one slot's stores do not slow another's. A mark says that a side
// sleeps, or is about to, and what it waits for; NONE that it does not.
constexpr post NONE = ~post{0};
struct alignas(64) slotsignals {
    std::atomic<post> answered{0};       // the last post the worker carried out
    std::atomic<post> sleeping{NONE};    // the worker's on `start`: the last post it has
    std::atomic<post> awaited{NONE};     // the interpreter's on `finish`: the post it joins
    sem_t start;
    sem_t finish;
};

slotsignals* signals = nullptr;
alignas(64) std::atomic<post> posted{0};
uint64_t sequence = 0;  // of the last post (interpreter thread only)

// Only as many threads spin as there are processors: a worker left without
// one would hold up every join until a spinner's time is up. A worker that
// finds the processors taken by the interpreter thread and the other
// workers awake sleeps at once, and gives its processor to one that a post
// woke. The count of sleepers goes up when a worker sets its mark and down
// when the mark is taken.
alignas(64) std::atomic<int> sleepers{0};
int workers = 0;
int machineprocessors = 1;  // that the process may run on

int availableprocessors() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// Whether the workers awake leave a processor to the interpreter thread;
// when they do not, a join sleeps too, and lets a worker that a post woke
// have its processor.
bool roomtospin() { return workers - sleepers.load(std::memory_order_relaxed) < machineprocessors; }

// Spinning pays only while the threads have processors to themselves. On a
// machine whose other work keeps them waiting for one, a spinner uses up
// its turn and is off its processor when the store it waits for comes,
// while a thread that slept is run as soon as it is woken: there every
// thread sleeps at once. The interpreter thread tells by the time the
// kernel counts it waited, runnable, for a processor: when a join spins in
// vain it looks (at most once a millisecond), and spinning stops where that
// passes a quarter of the time it ran; while the threads sleep it looks
// again every 10 ms, and spinning starts again where it stays below.
alignas(64) std::atomic<bool> spinpays{true};

struct runqueue {
    int stats = -1;  // the thread's /proc schedstat, or none
    unsigned long long ran = 0, waited = 0;
    steady::time_point looked{};
};
runqueue queued;  // the interpreter thread's

// Whether the interpreter thread waited for a processor for more than a
// quarter of the time it ran since its last look, if that was at least
// `since` ago; `verdict` when it was later or the thread cannot look.
bool crowded(std::chrono::milliseconds since, bool verdict) {
    steady::time_point now = steady::now();
    if (now - queued.looked < since) return verdict;
    if (queued.stats < 0) queued.stats = open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    char text[96];
    ssize_t length = queued.stats < 0 ? -1 : pread(queued.stats, text, sizeof text - 1, 0);
    if (length <= 0) return verdict;
    text[length] = 0;
    unsigned long long ran = 0, waited = 0;
    if (std::sscanf(text, "%llu %llu", &ran, &waited) != 2) return verdict;
    bool more = (waited - queued.waited) * 4 > ran - queued.ran;
    queued.ran = ran, queued.waited = waited, queued.looked = now;
    return more;
}

// Whether a join spins, and what one that spun in vain tells.
bool joinspins() {
    if (!spinpays.load(std::memory_order_relaxed) && !crowded(std::chrono::milliseconds(10), true))
        spinpays.store(true, std::memory_order_relaxed);
    return spinpays.load(std::memory_order_relaxed);
}

void joinspuninvain() {
    if (crowded(std::chrono::milliseconds(1), false)) spinpays.store(false, std::memory_order_relaxed);
}

void semwait(sem_t* semaphore) {
    while (sem_wait(semaphore) != 0 && errno == EINTR) {
    }
}

inline void cpupause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Spins until ready() or the deadline; whether ready() held. The clock is
// read only between runs of pauses.
template <class F> bool spinuntil(steady::time_point deadline, F ready) {
    for (;;) {
        for (int k = 0; k < 64; k++) {
            if (ready()) return true;
            cpupause();
        }
        if (steady::now() >= deadline) return ready();
    }
}

// A side that waited in vain marks itself asleep with what it waits for,
// looks once more, and sleeps on its semaphore unless the store it waits
// for came and it can take its mark back; the other side, after that store,
// takes a mark set for what the store ends and posts the semaphore. A mark
// set for a later wait is no one's to take: a worker may have seen a post,
// carried it out and gone to sleep again before the poster looks at its
// mark. Marks and looks are sequentially consistent, so that one of the two
// sides sees the other's store, and only one takes the mark: every post of
// a semaphore meets the wait it was meant for. Whether it slept.
template <class F> bool sleepunless(std::atomic<post>& mark, post waiting, sem_t* semaphore, F ready) {
    mark.store(waiting, std::memory_order_seq_cst);
    post set = waiting;
    if (ready() && mark.compare_exchange_strong(set, NONE, std::memory_order_seq_cst)) return false;
    semwait(semaphore);
    return true;
}

template <class F> bool takemark(std::atomic<post>& mark, F ends) {
    post set = mark.load(std::memory_order_seq_cst);
    return set != NONE && ends(set) && mark.compare_exchange_strong(set, NONE, std::memory_order_seq_cst);
}

// A worker's sleep until a post after `seen`: the post that woke it, or the
// one that came as it marked itself.
post sleepuntil(uint32_t slot, post seen) {
    sleepers.fetch_add(1, std::memory_order_relaxed);
    auto come = [&] { return posted.load(std::memory_order_seq_cst) != seen; };
    if (!sleepunless(signals[slot].sleeping, seen, &signals[slot].start, come))
        sleepers.fetch_sub(1, std::memory_order_relaxed);
    return posted.load(std::memory_order_acquire);
}

}  // namespace

void makehandoff(uint32_t slots) {
    signals = new slotsignals[slots];
    for (uint32_t k = 1; k < slots; k++) {
        sem_init(&signals[k].start, 0, 0);
        sem_init(&signals[k].finish, 0, 0);
    }
}

void releasehandoff(uint32_t slots) {
    for (uint32_t k = 1; k < slots; k++) {
        sem_destroy(&signals[k].start);
        sem_destroy(&signals[k].finish);
    }
    delete[] signals;
    signals = nullptr;
}

// No worker thread runs.
void resethandoff(uint32_t slots) {
    sequence = 0;
    posted.store(0, std::memory_order_relaxed);
    for (uint32_t k = 0; k < slots; k++) {
        signals[k].answered.store(0, std::memory_order_relaxed);
        signals[k].sleeping.store(NONE, std::memory_order_relaxed);
        signals[k].awaited.store(NONE, std::memory_order_relaxed);
    }
    sleepers.store(0, std::memory_order_relaxed);
    workers = static_cast<int>(slots) - 1;
    machineprocessors = availableprocessors();
}

bool handoffcheap() { return spinpays.load(std::memory_order_relaxed); }

void postslots(uint32_t slots) {
    post now = ++sequence << SLOTBITS | slots;
    posted.store(now, std::memory_order_seq_cst);
    for (uint32_t k = slots; k-- > 1;) {
        if (!takemark(signals[k].sleeping, [now](post seen) { return seen < now; })) continue;
        sleepers.fetch_sub(1, std::memory_order_relaxed);
        sem_post(&signals[k].start);
    }
}

void awaitanswers(uint32_t slots) {
    post last = posted.load(std::memory_order_relaxed);
    bool spin = roomtospin() && joinspins();
    steady::time_point deadline{};
    for (uint32_t k = 1; k < slots; k++) {
        std::atomic<post>& answered = signals[k].answered;
        auto done = [&] { return answered.load(std::memory_order_acquire) == last; };
        if (done()) continue;
        if (spin && deadline == steady::time_point{}) deadline = steady::now() + SPINTIME;
        if (spin && spinuntil(deadline, done)) continue;
        if (spin) joinspuninvain();
        spin = false;
        sleepunless(signals[k].awaited, last, &signals[k].finish,
                    [&] { return answered.load(std::memory_order_seq_cst) == last; });
    }
}

// A worker that a post leaves out sleeps until one for it comes.
post awaitpost(uint32_t slot, post seen) {
    for (bool leftout = false;; leftout = true) {
        post now = seen;
        auto come = [&] { return (now = posted.load(std::memory_order_acquire)) != seen; };
        if (!come()) {
            bool spin = !leftout && roomtospin() && spinpays.load(std::memory_order_relaxed);
            if (!(spin && spinuntil(steady::now() + SPINTIME, come))) now = sleepuntil(slot, seen);
        }
        if (slot < slotsof(now)) return now;
        seen = now;
    }
}

void answer(uint32_t slot, post done) {
    signals[slot].answered.store(done, std::memory_order_seq_cst);
    if (takemark(signals[slot].awaited, [done](post joined) { return joined == done; }))
        sem_post(&signals[slot].finish);
}
