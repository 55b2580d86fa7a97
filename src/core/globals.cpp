// The process-wide state: the settings, clocks and counters, the value
// stack, the system variables and the global table; and the hooks through
// which the layers above serve the core.
#include "tavrin/globals.h"

#include <ctime>

#include "tavrin/coprocessorhook.h"
#include "tavrin/machinelink.h"
#include "tavrin/refderef.h"

// ------------------------------------------------------------ settings
uint32_t thrds = 1;
uint32_t processors = 0;
uint32_t cpus = 0;
unsigned char constraindirectories = 1;
double physmem = UNKNOWNMEMORY;
int64_t MIN_PARALLEL = 1001;
int64_t MHz = 0;
unsigned char timing = 0;
unsigned char performance = 0;
unsigned char processor_performance = 0;
unsigned char opstime = 0;
unsigned char flops = 0;
unsigned char terse_ops = 0;
unsigned char just_summary = 0;
unsigned char quiet = 0;

double starttime = 0;
double tval = 0;
double prevtime = 0;
double duration = 0;

double verbs = 0;
uint64_t operators = 0;
double operations = 0;
double flopos = 0;

space stack[1 + STACKSIZE + STACKHEADROOM];
// A push may start from the cell below the last value place, so that
// STACKSIZE values fit above the sentinel.
space* const stacklimit = stack + STACKSIZE - 1;
space* stacktop = stacklimit;
space* sp = stack;

space quads[8];
symbol* memory = nullptr;
scope* variables = nullptr;

static space templatescalar() {
    space s{};
    s.rank = 0;
    s.flags = ISSCALAR;
    s.elements = 1;
    return s;
}
space summation = templatescalar();

int64_t prngs_seed = 0;

double walltime() {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}


void popvalue() {
    dereferencepoint(sp);
    *sp = space{};
    sp--;
}

// ------------------------------------------------------------ the hooks
// Until the coprocessors install theirs, all threads count in one record
// and no owner scan is split.
static std::atomic<double> unslottedflops{0.0};
static std::atomic<double>& allflops() { return unslottedflops; }
static int unsplit(const element*, uint32_t) { return -1; }
constinit coprocessorhook coprocessing{&unslottedflops, allflops, unsplit};

machinelink themachine{};
