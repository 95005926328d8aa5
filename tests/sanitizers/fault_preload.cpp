// A library preloaded into the real program by harness_reports.sh, to show
// that the desktop harness fails a test on a sanitizer's report even when the
// test itself never looks at the program's output or exit status.
// RESTIQ_FAULT chooses the fault, made by a thread of its own a moment after
// the program has started, while its event loop runs:
//   leak       memory no one points to any more, reported when the program ends
//   overflow   a read past the end of a heap block
//   undefined  a signed integer overflow
// Without RESTIQ_FAULT the library does nothing.

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// volatile, so that the compiler keeps every step the fault is made of and
// cannot tell the sizes in advance.
void *volatile leakedBlock = nullptr;
volatile int lastValue = 0;
volatile std::size_t blockSize = 16;
volatile int largestInt = INT_MAX;

void makeFault(const std::string &fault)
{
    if (fault == "leak") {
        leakedBlock = std::malloc(4096);
        leakedBlock = nullptr;
    } else if (fault == "overflow") {
        const std::size_t size = blockSize;
        auto *block = static_cast<volatile char *>(std::malloc(size));
        lastValue = block[size];
        std::free(const_cast<char *>(block));
    } else if (fault == "undefined") {
        const int largest = largestInt;
        lastValue = largest + 1;
    }
}

__attribute__((constructor)) void startFault()
{
    const char *fault = std::getenv("RESTIQ_FAULT");
    if (fault == nullptr)
        return;
    std::thread([fault = std::string(fault)] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        makeFault(fault);
    }).detach();
}

} // namespace
