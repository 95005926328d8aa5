#include "about/CommandLine.h"
#include "clock/Startup.h"

int main(int argc, char *argv[])
{
    // --version, --help and a wrong command line are answered before
    // anything starts.
    if (const std::optional<int> status = answerCommandLine(argc, argv))
        return *status;
    return runRestiqAlarm(argc, argv);
}
