// Start-up, the command-line options, the sentence loop and the exit.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "tavrin/coprocessor.h"
#include "tavrin/exception.h"
#include "tavrin/fill.h"
#include "tavrin/globals.h"
#include "tavrin/handlers.h"
#include "tavrin/machine.h"
#include "tavrin/machinelink.h"
#include "tavrin/main.h"
#include "tavrin/math.h"
#include "tavrin/messages.h"
#include "tavrin/refderef.h"
#include "tavrin/scalar.h"
#include "tavrin/support.h"
#include "tavrin/symtab.h"
#include "tavrin/system.h"

// ------------------------------------------------------------- options
void defaultoptions() {
    thrds = 1;
    // Zero stands for "no -c given": slotcount() then yields a single slot, and the slot limit in
    // scanoptions() is not applied.
    processors = 0;
    cpus = 0;
    constraindirectories = 1;
    physmem = UNKNOWNMEMORY;
    // Holds only until tavrin_main() scales it by the final slot count.
    MIN_PARALLEL = 1001;
    MHz = 0;
    timing = performance = processor_performance = 0;
    opstime = flops = terse_ops = just_summary = 0;
    quiet = 0;
}

// sysconf() gives -1 when it cannot tell, which becomes one processor here, so a bare -c never
// leaves processors at 0, the mark of no -c.
static uint32_t configuredprocessors() {
    long n = sysconf(_SC_NPROCESSORS_CONF);
    return n < 1 ? 1 : static_cast<uint32_t>(std::min<long>(n, MAXSLOTS));
}

// Counts above MAXSLOTS are held as MAXSLOTS, which slotcount() then refuses.
static uint32_t capped(long n) { return static_cast<uint32_t>(std::min<long>(n, MAXSLOTS)); }

// Every argument is options: one that does not begin with "-", or a "-"
// that ends its argument, is refused whole; a letter that means nothing
// where it stands is refused as an unknown option.
optionscan scanoptions(int argc, char* const* argv) {
    // Arguments are taken from last to first, so of a repeated option the leftmost counts: -c2 -c4
    // leaves processors at 2. The first refusal, -h or -v met from the right ends the scan, and
    // what stands to its left is never looked at: -x -v prints the version.
    for (int a = argc - 1; a >= 1; --a) {
        const char* p = argv[a];
        if (*p != '-') return {OPTIONS_UNRECOGNISED, 0, argv[a]};
        // Set by a "-" and cleared once an option has used it up. Only i and u may follow another
        // option without a new dash: -qu is accepted, -qt is refused at the t, and -q-t is
        // accepted.
        bool armed = false;
        while (*p) {
            char* end = nullptr;
            if (!armed && *p != '-' && *p != 'i' && *p != 'u') return {OPTIONS_UNRECOGNISED, *p};
            switch (*p) {
            case '-':
                if (p[1] == '\0') return {OPTIONS_UNRECOGNISED, 0, argv[a]};
                armed = true;
                ++p;
                break;
            case 'c': {
                // strtol() leaves end just behind the c when no digits follow, so a bare -c and
                // -c0 both give 0 and select the configured count. The scan resumes at end, behind
                // whatever digits were read.
                long n = strtol(p + 1, &end, 10);
                p = end;
                if (n < 0) return {OPTIONS_BADPROCESSORS, 0};
                if (n == 0) {
                    // A bare -c stays armed: -cq is -c -q.
                    processors = configuredprocessors();
                } else {
                    processors = capped(n);
                    armed = false;
                }
                break;
            }
            case 'h': return {OPTIONS_USAGE, 0};
            case 'i':
                opstime = 1;
                // Right after a dash, i takes the next letter as its own. Without one it sets
                // opstime alone, and the next letter is judged as a separate option: -if is
                // accepted, -qif is refused at the f.
                if (armed) {
                    // The letter after i is part of the option.
                    switch (p[1]) {
                    case 'f': flops = 1; break;
                    case 's': just_summary = 1; break;
                    case 't': terse_ops = flops = 1; break;
                    case '\0': break;
                    default: return {OPTIONS_UNRECOGNISED, p[1]};
                    }
                    // Steps over the second letter, and the increment below over the i. At the end
                    // of the argument only the i is skipped, or p would pass the terminator and
                    // the loop would read beyond the string.
                    if (p[1] != '\0') ++p;
                    armed = false;
                }
                ++p;
                break;
            case 'p':
                // Plain -p must end its argument, because a following p makes it -pp. Anything
                // else, as in -pq, is refused with that next letter. The -t and -th pair works the
                // same way.
                if (p[1] == '\0') {
                    performance = 1;
                    ++p;
                } else if (p[1] == 'p') {
                    processor_performance = 1;
                    MHz = strtol(p + 2, &end, 10);
                    // A missing number also reads as 0, so -pp and -pp0 get the same refusal.
                    if (MHz == 0) return {OPTIONS_NOSPEED, 0};
                    if (MHz < 0) return {OPTIONS_BADSPEED, 0};
                    p = end;
                } else {
                    return {OPTIONS_UNRECOGNISED, p[1]};
                }
                armed = false;
                break;
            case 'q':
                quiet = 1;
                armed = false;
                ++p;
                break;
            case 't':
                if (p[1] == '\0') {
                    timing = 1;
                    ++p;
                } else if (p[1] == 'h') {
                    long n = strtol(p + 2, &end, 10);
                    if (n == 0) return {OPTIONS_NOTHREADS, 0};
                    if (n < 0) return {OPTIONS_BADTHREADS, 0};
                    thrds = capped(n);
                    p = end;
                } else {
                    return {OPTIONS_UNRECOGNISED, p[1]};
                }
                armed = false;
                break;
            case 'u':
                constraindirectories = 0;
                armed = false;
                ++p;
                break;
            case 'v': return {p[1] == 'v' ? OPTIONS_VERSIONS : OPTIONS_VERSION, 0};
            default: return {OPTIONS_UNRECOGNISED, *p};
            }
        }
    }
    // Checked after the loop because -c and -th may come in either order. The product is widened
    // to 64 bits before it is compared, so that large counts cannot wrap round and pass. -c4 -th2
    // asks for 4 * 2 + 1 = 9 slots. Without -c the thread count is not checked, as setslots() puts
    // it back to 1.
    if (processors != 0 && static_cast<uint64_t>(processors) * thrds + 1 > MAXSLOTS)
        return {OPTIONS_TOOMANYSLOTS, 0};
    return {OPTIONS_RUN, 0};
}

// With -c there is one slot more than processors times threads, so even -c1 gives 2 slots and
// makes tavrin_main() start threads. Valid only while processors still holds the option's count,
// that is, before setslots().
uint32_t slotcount() { return processors == 0 ? 1 : processors * thrds + 1; }

// The empty text answers for outcomes that are no refusal of a count; optionsexit() deals with the
// help, version and unknown-option outcomes before it asks here.
const char* optionrefusal(optionoutcome outcome) {
    switch (outcome) {
    case OPTIONS_NOTHREADS: return "The number of threads must be given for -th option\n";
    case OPTIONS_NOSPEED: return "Processor speed must be given for -pp option\n";
    case OPTIONS_BADPROCESSORS: return "The number of processors must be positive for -c option\n";
    case OPTIONS_BADTHREADS: return "The number of threads must be positive for -th option\n";
    case OPTIONS_BADSPEED: return "Processor speed must be positive for -pp option\n";
    case OPTIONS_TOOMANYSLOTS:
        return "Processors times threads must not exceed 1023 for -c and -th options\n";
    default: return "";
    }
}

void usage(FILE* out, const char* program) {
    fprintf(out, "Usage: %s", program);
    fputs(" -h -v -vv -q -u ", out);
    fputs("-c<arg> ", out);
    fputs("-c ", out);
    fputs("-th<arg> ", out);
    fputs("-t -p -pp<arg> ", out);
    fputs("-i{f,t,s} ", out);
    fputs("\n\n", out);
    fputs("Where:\n", out);
    fputs("\t-h \tThis usage message\n", out);
    fputs("\t-v \tPrint version information.\n", out);
    fputs("\t-vv \tPrint version and other (possibly) interesting information.\n\n", out);
    fputs("\t-q \tQuiet, non-interactive mode:\n", out);
    fputs("\t\tno copyright notice, or any other text,\n", out);
    fputs("\t\texcept error messages.\n\n", out);
    fputs("\t-u \tUnconstrain the access to files in directories of higher\n", out);
    fputs("\t\thierarchical position. Any file the user has permissions\n", out);
    fputs("\t\tto read/write/append to will be accepted.\n\n", out);
    fputs("\t-c<number of processors>\n", out);
    fputs("\t-c \tfor automatic selection of <number of processors>\n", out);
    fputs("\t\tUse SMP with <number of processors>.\n", out);
    fputs("\t-th<threads per processor>\n", out);
    fputs("\t\tSpecify number of threads per processor (SMP only)\n", out);
    fputs("\t\tThe default is 4.\n\n", out);
    fputs("\t-t \tPrint process timing information.\n", out);
    fputs("\t-p \tPrint performance information.\n", out);
    fputs("\t-pp<processor speed in MHz>\n", out);
    fputs("\t\tPrint processor performance information.\n", out);
    fputs("\t-i \tPrint summary of instruction timings when exiting\n\t\t(if not quiet).\n", out);
    fputs("\t-if \tPrint full summary of instruction timings,\n\t\tincluding floating point "
          "performance, when exiting\n\t\t(if not quiet).\n",
          out);
    fputs("\t-it \tPrint terse operations/S per instruction,\n\t\twhen exiting (if not quiet).\n",
          out);
    fputs("\t-is \tPrint just the summary of average operation timings\n\t\twhen exiting (if not "
          "quiet).\n",
          out);
    fputs("\n", out);
}

// Both texts are handed over to the caller, which must drop them after printing.
static void versiontexts(bool internalsreport) {
    char* text = version();
    printf("%s", text);
    drop(text);
    char* build = system_architecture();
    printf("\n Compiled on: %s\n\n\n", build);
    drop(build);
    if (internalsreport) internals(stdout);
}

// The options that end the process before start-up; returns the status.
static int optionsexit(const optionscan& scan, const char* program) {
    // Help and version requests end with status 0, every refusal with 1.
    switch (scan.outcome) {
    case OPTIONS_USAGE:
        usage(stdout, program);
        return 0;
    case OPTIONS_UNRECOGNISED:
        printf("Unrecognised option: ");
        // A refused argument is printed whole, with whatever dash it had. A refused letter gets a
        // dash put before it, so -qt is reported as -t.
        if (scan.argument) {
            printf("%s\n\n", scan.argument);
        } else {
            putchar('-');
            printf("%c\n\n", scan.letter);
        }
        usage(stdout, program);
        return 1;
    case OPTIONS_VERSION:
    case OPTIONS_VERSIONS:
        versiontexts(scan.outcome == OPTIONS_VERSIONS);
        return 0;
    default:
        fputs(optionrefusal(scan.outcome), stdout);
        return 1;
    }
}

// ------------------------------------------------------------ start-up
void resetinterpreter() {
    // Runs before the options are scanned, since scanoptions() writes only the settings it meets
    // and relies on the defaults for the rest.
    themachine = {enterruns, leaveruns, runonce};
    defaultoptions();
    A_Problem = 0;
    endprocess = 0;
    PrintOut = 0;
    violations = 0;
    stepping = 0;
    Trace = Step = inspecting = 0;
    verbs = operations = flopos = 0;
    operators = 0;
    prevtime = duration = 0;
    for (timing_record& r : InstructionTiming) r = timing_record{};
    // An empty stack has sp at stack itself. The first operand goes to stack + 1, so sp - stack is
    // the depth that the prompt shows.
    sp = stack;
    stacktop = stacklimit;
}

static void setslots() {
    // The count must be taken before processors is overwritten. From here on processors means
    // active slots, not the number given with -c: with -c4 -th2 it changes from 4 to 9, and a
    // second slotcount() would yield 19. cpus starts equal, but PARALLEL changes processors alone.
    uint32_t slots = slotcount();
    if (processors == 0) thrds = 1;
    processors = cpus = slots;
    makeslots(slots);
}

// Lifts the soft limit to the hard one, which a process may do without privileges. If the limit
// cannot be read, this is reported and start-up goes on with the old one.
static void raiselimit(int resource) {
    rlimit limit;
    if (getrlimit(resource, &limit) != 0) {
        fprintf(stderr, "Cannot set limits: %s\n", strerror(errno));
        return;
    }
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(resource, &limit);  // a refusal changes nothing worth telling
    }
}

static void measurememory() {
    // Multiplied as doubles, so the byte count cannot overflow a long. If one of the queries fails
    // with -1 the product is negative, physmem stays UNKNOWNMEMORY, and the banner leaves out the
    // memory line.
    double bytes = static_cast<double>(sysconf(_SC_PHYS_PAGES)) *
                   static_cast<double>(sysconf(_SC_PAGESIZE));
    if (bytes > 0) physmem = bytes;
}

static void banner() {
    if (processors == 1) {
        printf("Single processor");
        if (processor_performance) printf(", Clock: %ld MHz", static_cast<long>(MHz));
    } else {
        // Undoes slotcount(): 9 slots with 2 threads give (9 - 1) / 2 = 4 processors. The division
        // is exact because the banner is printed before startthreads() can lower processors.
        uint32_t n = (processors - 1) / thrds;
        printf("Processors: %d, Threads: %d", static_cast<int>(n), static_cast<int>(processors));
        if (processor_performance)
            printf("\nCumulative clock: %ld MHz", static_cast<long>(MHz * n));
    }
    printf("\n");
    printf("\n");
    // The printed amount is capped at 2147483647 bytes, so a machine with 8 GiB shows 2048 MiB;
    // physmem keeps the full figure.
    if (physmem != UNKNOWNMEMORY)
        printf("Available memory: %lg MiB\n", std::min(physmem, 2147483647.0) / 1048576);
    printf("\n");
}

// A system variable: a named scalar in its quad, bound in the global table.
static void makesystemvariable(int slot, uint32_t kindflag, const element& value) {
    space& q = quads[slot];
    // Overwrites the quad without releasing anything, so it must not own a value at this point.
    q = space{};
    q.rank = 0;
    q.flags = ISSCALAR | kindflag;
    q.elements = 1;
    q.data_pointer = newelements(1);
    *q.data_pointer = value;
    hashtab(memory, value.name);  // the fixed entry takes its own reference on the name
}

static void makecontext() {
    // The global table has to exist first: the scope chain is built on it, and
    // makesystemvariable() enters the names in it.
    memory = makehashtab();
    variables = makemeaning(memory);

    element io{};
    io.kind = INTEGER;
    io.form = FORM_NUMBER;
    io.attributes = NAMED;
    io.name = stringdup("#IO");
    io.value.integer = 1;
    makesystemvariable(QUAD_IO, HASINTEGER, io);

    makesystemvariable(QUAD_CT, HASREAL, starttolerance());
}

static void startthreads() {
    uint32_t wanted = processors;
    uint32_t running = startcoprocessors();
    if (running < wanted) {
        // Both counts drop to the threads that really run, so that PARALLEL's active slots and the
        // exit report match them.
        processors = cpus = running;
        if (!quiet) printf(", Succeeded to start %d threads.", static_cast<int>(running));
    }
}

// Start-up up to the greeting. There is no recovery point yet, so running
// out of storage ends the process after the report of 27.
static bool buildinterpreter() {
    // An unwinding arrives with its report already made, while a bad_alloc has still to be
    // reported here. Both make tavrin_main() return 1 without passing through finish().
    try {
        if (!quiet) {
            char* text = version();
            printf("%s", text);
            drop(text);
        }
        setslots();
        raiselimit(RLIMIT_DATA);
        raiselimit(RLIMIT_STACK);
        measurememory();
        if (!quiet) banner();
        // The elapsed time printed at exit counts from here, so option scanning and the banner are
        // not part of it.
        tval = starttime = walltime();
        makecontext();
    } catch (const unwinding&) {
        return false;  // 27 has been reported
    } catch (const std::bad_alloc&) {
        exception(27, nullptr, nullptr);
        return false;
    }
    return true;
}

// ------------------------------------------------------- sentence loop
// The translator fills at most the first PROGRAMCELLS of them.
constexpr int LOOPCELLS = 2048;
// One area serves every sentence; releasearea() must empty it before the next fill().
static space instructions[LOOPCELLS];

static void sentenceloop() {
    // Tested only between sentences, so the one that sets endprocess still has its cells released
    // and its operators counted.
    while (!endprocess) {
        if (!quiet) {
            printf("\n\nTavrin [%ld]> ", static_cast<long>(sp - stack));
            fflush(stdout);
        }
        // Signal handling is switched twice per sentence: one setting while fill() reads and
        // translates, another while the machine runs.
        translationsignals();
        int cells = fill(instructions, variables, quads, stdin, nullptr, 0);
        executionsignals();
        operations = 0;
        operators = 0;
        stacktop = stacklimit;
        // Operands left by a sentence stay for the next one, as the returned pointer becomes sp.
        // When fill() yields no cells nothing runs and the stack is unchanged, but the area is
        // released all the same.
        if (cells > 0) sp = machine(instructions, variables, stack + 1, stack + 1, sp, quads, 0, 0);
        releasearea(instructions);
        fflush(stdout);
        verbs += static_cast<double>(operators);
    }
}

// ----------------------------------------------------------------- exit
static void exitreport() {
    // Sized by cpus rather than processors, because PARALLEL may have lowered the active slots
    // after others had already done work that belongs in the total.
    std::vector<double> slotflops(cpus);
    for (uint32_t s = 0; s < cpus; ++s) slotflops[s] = from_coprocessor[s].total_flops;
    rusage times{};
    getrusage(RUSAGE_SELF, &times);
    reportfigures figures{};
    figures.timing = InstructionTiming;
    // Borrowed from the local vector, so the pointer is good only until this function returns.
    figures.slotflops = slotflops.data();
    figures.slots = cpus;
    figures.active = processors;
    figures.verbs = verbs;
    // Seconds and microseconds are joined: 2 s and 500000 us give 2.5.
    figures.utime = static_cast<double>(times.ru_utime.tv_sec) + times.ru_utime.tv_usec * 1e-6;
    figures.stime = static_cast<double>(times.ru_stime.tv_sec) + times.ru_stime.tv_usec * 1e-6;
    timingreport(stdout, figures);
}

// Everything is dropped through its counts: a block that a variable still
// shares with #IO or #CT is freed once, by its last holder.
static void releaseinterpreter() {
    // Releases the operands still on the stack, from the top down. stack[0] is left out, as it
    // never holds an operand.
    for (; sp > stack; --sp) dereferencepoint(sp);
    // The tables are reached through the scope records, so they are wiped before the chain is
    // dropped.
    for (scope* s = variables; s; s = s->outer) hashwipe(s->table);
    drop(variables);
    forgethash(&memory[0]);
    drop(memory);
    forgethash(&fixedsyms[QUAD_IO]);
    forgethash(&fixedsyms[QUAD_CT]);
    // The quads hold the values of #IO and #CT apart from their symbol entries, so forgetting the
    // entries does not replace this step.
    dereferencepoint(&quads[QUAD_IO]);
    dereferencepoint(&quads[QUAD_CT]);
    releaseslots();
}

static void finish() {
    // Comes first, so that the report reads the slots' totals and the release frees blocks only
    // after the coprocessors have been ended.
    endcoprocessors();
    if (!quiet) {
        if (opstime) exitreport();
        printf("\n%s\n", errors(999));
    }
    printf("\n");
    releaseinterpreter();
    // The clock is read after the release, so the time spent cleaning up is included.
    spentline(stdout, walltime() - starttime);
}

int tavrin_main(int argc, char** argv) {
    resetinterpreter();
    prepareaddressnames();
    optionscan scan = scanoptions(argc, argv);
    // Nothing has been built yet, so these exits need no release. argv[0] is used only when argc
    // says it exists.
    if (scan.outcome != OPTIONS_RUN) return optionsexit(scan, argc > 0 ? argv[0] : "tavrin");

    if (!buildinterpreter()) return 1;
    if (!quiet) exception(0, nullptr, nullptr);
    // The threshold grows with the slots: 1001 for one, 9009 for nine. It is taken from the slots
    // asked for, before startthreads() may reduce them.
    MIN_PARALLEL = 1001 * static_cast<int32_t>(processors);
    if (processors >= 2) startthreads();
    SEED_PRNGS(0, &prngs_seed, -1);

    sentenceloop();
    finish();
    return 0;
}
