// libFuzzer target: the input is program text, translated and run end to end
// by the interpreter, in a scratch working directory of its own (under
// TMPDIR). A fault that the interpreter catches and reports (a segmentation
// violation turned into an unwind) is a crash here. Every input is a whole
// session, which starts from the state of a new process.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "tavrin/exception.h"
#include "tavrin/main.h"
#include "tavrin/space.h"

namespace {

// Refusing larger blocks keeps the work of one value to a moment: a literal
// or function may ask for billions of elements, which a user may wait for
// but a fuzzer cannot.
constexpr size_t MOSTBYTES = size_t{16} << 20;

std::atomic<long> started{0};  // start of the running input in ms, 0 between inputs

long now() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A program that runs for more than a second is interrupted as a user would,
// every tenth of a second, until its sentences are through.
void watchdog() {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        long begun = started.load();
        if (begun && now() - begun > 1000) kill(getpid(), SIGINT);
    }
}

void emptydirectory() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(".", ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tavrin-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data()) || chdir(pattern.c_str()) != 0) abort();
    setblocklimit(MOSTBYTES);
    setenv("EDITOR", "true", 1);  // EDIT must not wait for a person
    std::thread(watchdog).detach();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    FILE* input = fmemopen(text.data(), text.size() + 1, "r");  // the NUL ends the text
    if (!input) return 0;
    FILE* console = stdin;
    stdin = input;
    char name[] = "tavrin", quiet[] = "-q";
    char* argv[] = {name, quiet, nullptr};
    started.store(now());
    tavrin_main(2, argv);
    started.store(0);
    stdin = console;
    fclose(input);
    signal(SIGINT, SIG_IGN);  // the watchdog may still strike
    if (violations) abort();  // a fault the interpreter survived is still a fault
    emptydirectory();
    return 0;
}
